// Prints the grouped list's figures, one line each "name: value unit":
//   list_insert_us_per_row_1000, _5000, _50000  inserting that many plug-in rows into a fresh
//       CListCtrlEx2 the way the page adds found plug-ins during a scan (heading, counted row, five
//       texts, check box, with the list's redraw held and let go for a paint every 100 ms, as the
//       page does), in random sort-key order over three groups and 300 companies; each plug-in has
//       two registry entries of browser-extension keys (two categories, so an expand box). Where the
//       time of a row goes (the find of its place and the insertion, the texts, the check box) goes
//       to the error output.
//   list_paint_ms_screen  painting a screen of rows (a list of 1280x1000 pixels, 19 rows of the
//       50,000 scrolled to the middle) through the list view's own painting into a memory bitmap,
//       median of 21 paints
//   list_paint_ms_screen_slow_engine  the same with every engine property read taking 20 us (the
//       paints alternate with those of the figure above); the number of reads per screen goes to
//       the error output
//   list_scroll_ms_page  the list shown on the screen, scrolled down a page at a time from the
//       middle: from the scroll message until the list has painted the new page (median of 21)
//   list_bitblt_ms_screen  one BitBlt of a prepared picture of the list's size onto the shown list
//   list_bare_insert_us_per_row_1000, _50000  the floor of the insertion: rows with item data alone
//       inserted into a plain owner-drawn list view at the places the page's rows went
//   list_bare_scroll_ms_page  the floor of the scrolling: the same scrolling of a plain owner-drawn
//       list view of as many rows whose rows are not drawn at all
// Runs beside a copy of the UI kit (fonts and star pictures come from it).
//
// The windows are not shown while rows are inserted: under Wine without a window manager, a list
// view on screen spends about 10 ms redrawing its scroll bar at every inserted row, which would
// drown what the list itself costs (the system's list view does not).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "framework/ComPtr.h"
#include "framework/Text.h"
#include "framework/Window.h"
#include "engine/PluginItem.h"
#include "lists/ListCtrlEx2.h"
#include "resources/resource.h"
#include "tests/classification/FakePluginEntry.h"
#include "uikit/UIConfig.h"

using bench::Median;
using bench::NowMs;

namespace {

// A visible top-level window that reflects the list's notifications to it.
class Host : public fw::CWnd {
 public:
  Host() {
    Subclass(::CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1280, 1000, nullptr,
                               nullptr, nullptr, nullptr));
  }
};

struct Plugins {
  std::vector<std::unique_ptr<FakePluginEntry>> entries;
  std::vector<int> groups;
  std::vector<float> keys;
};

Plugins MakePlugins(int n, unsigned seed) {
  std::mt19937 random(seed);
  Plugins p;
  const int cleanTypes[] = {4, 1, 2};  // bad-rated, keep, cleanable
  const int groups[] = {kGroupBad, kGroupKeep, kGroupCleanable};
  for (int i = 0; i < n; ++i) {
    const int g = static_cast<int>(random() % 3);
    auto e = std::make_unique<FakePluginEntry>();
    e->Set(L"Title", L"插件 " + std::to_wstring(i));
    e->Set(L"Company", L"公司 " + std::to_wstring(random() % 300) + L"|www.example.com");
    e->Set(L"Description", L"这是一个浏览器插件的说明文字，用于测量绘制的时间 " + std::to_wstring(i));
    e->Set(L"CleanType", std::to_wstring(cleanTypes[g]));
    e->Set(L"LegacyID", std::to_wstring(random() % 10 == 0 ? 70000 + i : 1 + i));
    e->Set(L"LegacyScore", std::to_wstring(static_cast<int>(random() % 200) - 100));
    e->Set(L"IsVotable", L"1");
    e->lists["Registries"] = {
        L"HKLM\\SOFTWARE\\Microsoft\\Internet Explorer\\Toolbar\\{" + std::to_wstring(i) + L"}",
        L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects\\{" +
            std::to_wstring(i) + L"}"};
    p.entries.push_back(std::move(e));
    p.groups.push_back(groups[g]);
    p.keys.push_back(-static_cast<float>(random() % 40) / 8.0f);
  }
  return p;
}

std::unique_ptr<CListCtrlEx2> MakeList(Host& host, const UIConfig& config, int width, int height) {
  HWND view = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 0, width,
                                height, host.Hwnd(), reinterpret_cast<HMENU>(2003), nullptr, nullptr);
  auto list = std::make_unique<CListCtrlEx2>(&config);
  list->SubclassDlgItem(2003, host.Hwnd());
  list->InsertColumn(0, L"软件名称", LVCFMT_LEFT, 400);
  list->InsertColumn(2, L"评分", LVCFMT_LEFT, 100);
  list->InsertColumn(1, L"公司", LVCFMT_LEFT, 100);
  list->InsertColumn(3, L"清理建议", LVCFMT_LEFT, 100);
  list->InsertColumn(4, L"操作", LVCFMT_LEFT, 50);
  list->SetExtendedStyle(LVS_EX_LABELTIP | LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  list->SetItemHeight(50);
  list->SetOwner(list.get());
  (void)view;
  return list;
}

void Destroy(std::unique_ptr<CListCtrlEx2>& list) {
  HWND w = list->Hwnd();
  list.reset();
  ::DestroyWindow(w);
}

// The page's handling of a found plug-in (message 4025).
struct StepTimes {
  double place = 0;  // heading, place and insertion of the row (with its records)
  double texts = 0;
  double check = 0;
};

// The page's redraw hold during a stream of finds: the list is not redrawn while rows come in, and
// every 100 ms it is let go and painted, so that rows appear as they are found.
class RedrawHold {
 public:
  explicit RedrawHold(CListCtrlEx2& list) : list_(list) {}
  ~RedrawHold() { Release(); }
  void BeforeRow() {
    if (held_ && NowMs() - heldAt_ >= 100) Release();
    if (held_) return;
    list_.SetRedraw(false);
    held_ = true;
    heldAt_ = NowMs();
  }
  void Release() {
    if (!held_) return;
    held_ = false;
    list_.SetRedraw(true);
    list_.RedrawNow();
  }

 private:
  CListCtrlEx2& list_;
  bool held_ = false;
  double heldAt_ = 0;
};

void AddLikeThePage(CListCtrlEx2& list, const UIConfig& config, FakePluginEntry* e, int group, float key,
                    StepTimes* times = nullptr) {
  const double start = NowMs();
  const PluginItem item = PluginItem::FromEntry(e);
  int row = -1;
  if (group == kGroupBad) {
    list.SetBadGroupHeader(L"");
    row = list.AddBadPlugin(e, key, item.company, 1, L"");
  } else if (group == kGroupKeep) {
    list.SetKeepGroupHeader(L"安全项");
    row = list.AddKeepPlugin(e, key, item.company, 1, L"");
  } else {
    list.SetCleanableGroupHeader(L"");
    row = list.AddCleanablePlugin(e, key, item.company, 1, L"");
  }
  const double placed = NowMs();
  if (row < 0) return;
  std::wstring advice;
  config.GetText(engine::AdviceTextKey(item.cleanAdvice), advice);
  list.SetItemText(row, 0, item.title);
  list.SetItemText(row, 2, fw::FormatText(IDS_SCORE, static_cast<double>(item.score)));
  list.SetItemText(row, 1, item.company);
  list.SetItemText(row, 3, advice);
  list.SetItemText(row, 4, fw::LoadText(IDS_TRUST_ACTION));
  const double texted = NowMs();
  list.SetCheck(row, group == kGroupBad);
  if (times) {
    times->place += placed - start;
    times->texts += texted - placed;
    times->check += NowMs() - texted;
  }
}

// Fills the list with the plug-ins as the page does during a scan; microseconds per row.
double InsertUsPerRow(CListCtrlEx2& list, const UIConfig& config, Plugins& p) {
  const int n = static_cast<int>(p.entries.size());
  StepTimes steps;
  const double start = NowMs();
  {
    RedrawHold hold(list);
    for (int i = 0; i < n; ++i) {
      hold.BeforeRow();
      AddLikeThePage(list, config, p.entries[i].get(), p.groups[i], p.keys[i], &steps);
    }
  }
  const double ms = NowMs() - start;
  std::fprintf(stderr, "# %d rows: place %.1f us, texts %.1f us, check box %.1f us a row\n", n,
               steps.place * 1000.0 / n, steps.texts * 1000.0 / n, steps.check * 1000.0 / n);
  return ms * 1000.0 / n;
}

double InsertUsPerRow(Host& host, const UIConfig& config, int n) {
  Plugins p = MakePlugins(n, 1234);
  auto list = MakeList(host, config, 1280, 1000);
  const double us = InsertUsPerRow(*list, config, p);
  Destroy(list);
  return us;
}

void PumpAll() {
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
}

struct PaintFigures {
  double fastMs = 0;
  double slowMs = 0;
  long readsPerScreen = 0;
};

// Paints a screen of the list, scrolled to its middle, into a memory bitmap through the list view's
// own painting, in pairs: once with the engine answering at once, once with every property read
// taking 20 us.
PaintFigures PaintMsPerScreen(CListCtrlEx2& list, Plugins& p) {
  list.Send(LVM_ENSUREVISIBLE, p.entries.size() / 2, FALSE);
  PumpAll();

  const RECT client = list.ClientRect();
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  auto paint = [&](int delay) {
    for (auto& e : p.entries) {
      e->propertyDelayMicroseconds = delay;
      e->propertyReads = 0;
    }
    const double start = NowMs();
    list.Send(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_ERASEBKGND);
    return NowMs() - start;
  };
  std::vector<double> fast, slow;
  PaintFigures figures;
  for (int i = 0; i < 21; ++i) {
    fast.push_back(paint(0));
    long reads = 0;
    for (auto& e : p.entries) reads += e->propertyReads;
    figures.readsPerScreen = reads;
    slow.push_back(paint(20));
  }
  for (auto& e : p.entries) e->propertyDelayMicroseconds = 0;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  figures.fastMs = Median(fast);
  figures.slowMs = Median(slow);
  return figures;
}

struct ScrollFigures {
  double pageMs = 0;
  double bitBltMs = 0;
};

// The list on the screen, scrolled a page at a time from its middle, each page painted before the
// next scroll; beside it one BitBlt of a picture of the list's size onto the list.
ScrollFigures ScrollMsPerPage(Host& host, CListCtrlEx2& list, int rows) {
  ::ShowWindow(host.Hwnd(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(host.Hwnd());
  PumpAll();
  list.Send(LVM_ENSUREVISIBLE, rows / 2, FALSE);
  ::UpdateWindow(list.Hwnd());
  PumpAll();
  std::vector<double> pages;
  for (int i = 0; i < 21; ++i) {
    const double start = NowMs();
    list.Send(WM_VSCROLL, SB_PAGEDOWN, 0);
    ::UpdateWindow(list.Hwnd());
    // The picture is on the screen only once the window server has it.
    ::GdiFlush();
    pages.push_back(NowMs() - start);
    PumpAll();
  }
  const RECT client = list.ClientRect();
  HDC dc = ::GetDC(list.Hwnd());
  HDC memory = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  std::vector<double> blits;
  for (int i = 0; i < 21; ++i) {
    const double start = NowMs();
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ::GdiFlush();
    blits.push_back(NowMs() - start);
  }
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(list.Hwnd(), dc);
  ScrollFigures figures;
  figures.pageMs = Median(pages);
  figures.bitBltMs = Median(blits);
  return figures;
}

// A plain owner-drawn report list view of the same size, rows 50 pixels high, that draws nothing.
class BareHost : public fw::CWnd {
 public:
  BareHost() {
    Subclass(::CreateWindowExW(0, L"STATIC", L"bare", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1280, 1000, nullptr, nullptr,
                               nullptr, nullptr));
    list_ = ::CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED, 0, 0,
                              1280, 1000, Hwnd(), nullptr, nullptr, nullptr);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 750;
    ::SendMessageW(list_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  }
  HWND list() const { return list_; }

 protected:
  bool OnMessage(UINT message, WPARAM, LPARAM l, LRESULT& result) override {
    if (message == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(l)->itemHeight = 50;
      result = TRUE;
      return true;
    }
    if (message == WM_DRAWITEM) {
      result = TRUE;
      return true;
    }
    return false;
  }

 private:
  HWND list_ = nullptr;
};

// Rows with item data alone, each at the place the page's row of the same plug-in went (the list
// view's own cost of growing a list), microseconds per row.
double BareInsertUsPerRow(int n) {
  BareHost host;
  // The places: the rows' positions as the grouped list made them, replayed in order.
  std::mt19937 random(1234);
  std::vector<int> places;
  for (int i = 0; i < n; ++i) places.push_back(static_cast<int>(random() % static_cast<unsigned>(i + 1)));
  ::SendMessageW(host.list(), WM_SETREDRAW, FALSE, 0);
  const double start = NowMs();
  for (int i = 0; i < n; ++i) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = places[static_cast<size_t>(i)];
    item.lParam = i;
    ::SendMessageW(host.list(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  const double ms = NowMs() - start;
  ::SendMessageW(host.list(), WM_SETREDRAW, TRUE, 0);
  return ms * 1000.0 / n;
}

// The page scrolling of a shown plain list of `rows` rows that draws nothing.
double BareScrollMsPerPage(int rows) {
  BareHost host;
  ::SendMessageW(host.list(), WM_SETREDRAW, FALSE, 0);
  for (int i = 0; i < rows; ++i) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    item.lParam = i;
    ::SendMessageW(host.list(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  ::SendMessageW(host.list(), WM_SETREDRAW, TRUE, 0);
  ::ShowWindow(host.Hwnd(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(host.Hwnd());
  PumpAll();
  ::SendMessageW(host.list(), LVM_ENSUREVISIBLE, rows / 2, FALSE);
  ::UpdateWindow(host.list());
  PumpAll();
  std::vector<double> pages;
  for (int i = 0; i < 21; ++i) {
    const double start = NowMs();
    ::SendMessageW(host.list(), WM_VSCROLL, SB_PAGEDOWN, 0);
    ::UpdateWindow(host.list());
    ::GdiFlush();
    pages.push_back(NowMs() - start);
    PumpAll();
  }
  ::ShowWindow(host.Hwnd(), SW_HIDE);
  return Median(pages);
}

// Writes a small configuration with the star pictures of the suite's data and loads it.
bool LoadConfig(UIConfig& config, const std::wstring& pictures) {
  std::wstring xml = L"\xFEFF<?xml version=\"1.0\" encoding=\"utf-16\"?><Brambix><UIConfig><Picture>";
  const wchar_t* stars[][2] = {{L"GrayStar", L"star_gray.png"}, {L"YellowStar", L"star_yellow.png"},
                               {L"RedStar", L"star_red.png"}};
  for (auto& s : stars)
    xml += std::wstring(L"<PicItem Used=\"1\" Name=\"") + s[0] + L"\" Type=\"png\" Path=\"" + pictures + L"\\" + s[1] +
           L"\"/>";
  xml += L"</Picture><Text><TextItem Used=\"1\" Name=\"AdviceCleanAble\" Type=\"string\" Value=\"可以清理\"/>"
         L"<TextItem Used=\"1\" Name=\"VicousSoftDesc\" Type=\"string\" Value=\"差评说明\"/></Text></UIConfig></Brambix>";
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring path = std::wstring(temp) + L"lists_bench_config.xml";
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  ::WriteFile(file, xml.data(), static_cast<DWORD>(xml.size() * sizeof(wchar_t)), &written, nullptr);
  ::CloseHandle(file);
  const bool loaded = config.Load(path, L"Brambix");
  ::DeleteFileW(path.c_str());
  return loaded;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lists_bench.exe <folder of the star pictures>\n");
    return 2;
  }
  fw::ComApartment com;
  ::InitCommonControls();
  UIConfig config;
  if (!LoadConfig(config, argv[1])) {
    std::fprintf(stderr, "configuration not loaded (is the UI kit beside the program?)\n");
    return 1;
  }
  Host host;
  std::printf("list_insert_us_per_row_1000: %.1f us\n", InsertUsPerRow(host, config, 1000));
  std::printf("list_insert_us_per_row_5000: %.1f us\n", InsertUsPerRow(host, config, 5000));
  std::fflush(stdout);
  // The big list stays for the paints and the scrolling.
  constexpr int kBig = 50000;
  Plugins big = MakePlugins(kBig, 99);
  auto list = MakeList(host, config, 1280, 1000);
  std::printf("list_insert_us_per_row_50000: %.1f us\n", InsertUsPerRow(*list, config, big));
  std::fflush(stdout);
  const PaintFigures paint = PaintMsPerScreen(*list, big);
  std::printf("list_paint_ms_screen: %.2f ms\n", paint.fastMs);
  std::printf("list_paint_ms_screen_slow_engine: %.2f ms\n", paint.slowMs);
  std::fprintf(stderr, "# %ld engine property reads per screen (%.2f ms at 20 us each)\n", paint.readsPerScreen,
               paint.readsPerScreen * 0.02);
  std::fflush(stdout);
  const ScrollFigures scroll = ScrollMsPerPage(host, *list, kBig);
  std::printf("list_scroll_ms_page: %.2f ms\n", scroll.pageMs);
  std::printf("list_bitblt_ms_screen: %.2f ms\n", scroll.bitBltMs);
  std::fflush(stdout);
  ::ShowWindow(host.Hwnd(), SW_HIDE);
  std::printf("list_bare_insert_us_per_row_1000: %.1f us\n", BareInsertUsPerRow(1000));
  std::printf("list_bare_insert_us_per_row_50000: %.1f us\n", BareInsertUsPerRow(kBig));
  std::printf("list_bare_scroll_ms_page: %.2f ms\n", BareScrollMsPerPage(kBig));
  std::fflush(stdout);
  // The host window stays: taking a visible top-level window down costs seconds under Wine.
  ::ExitProcess(0);
}
