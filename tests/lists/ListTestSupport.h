#pragma once
// Test support for the list views: one visible parent window for the whole program that records
// what the lists send it, a canvas to paint rows into and read back, a configuration store loaded
// from a small file of our own, mouse clicks as the list view gets them, and a helper thread that
// answers the kit's message box the way a user does.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/Handles.h"
#include "framework/Text.h"
#include "framework/Window.h"
#include "tests/support/Canvas.h"
#include "uikit/UIConfig.h"

namespace listtest {

struct Sent {
  UINT message;
  WPARAM w;
};

// The parent of the lists under test. Under Wine without a window manager, taking a visible
// top-level window down costs seconds, so there is one for the whole program.
class Parent : public fw::CWnd {
 public:
  std::vector<Sent> sent;
  LRESULT mayToggle = 1;  // the answer to 4044

  Parent() {
    HWND w = ::CreateWindowExW(0, L"STATIC", L"lists", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1100, 800,
                               nullptr, nullptr, nullptr, nullptr);
    Subclass(w);
  }
  void Reset() {
    sent.clear();
    mayToggle = 1;
  }
  std::vector<UINT> Messages() const {
    std::vector<UINT> out;
    for (const Sent& s : sent) out.push_back(s.message);
    return out;
  }

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM, LRESULT& result) override {
    switch (message) {
      case 2007:
      case 2008:
      case 2009:
      case 2010:
      case 2092:
      case 4024:
        sent.push_back({message, w});
        result = 0;
        return true;
      case 4044:
        sent.push_back({message, w});
        result = mayToggle;
        return true;
      default:
        return false;
    }
  }
};

inline Parent& SharedParent() {
  static Parent* parent = new Parent;
  return *parent;
}

// A report list view as the page's dialog template makes it.
inline HWND MakeListView(int id, int width = 1000, int height = 700, DWORD extra = 0) {
  return ::CreateWindowExW(0, WC_LISTVIEWW, L"List1",
                           WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | WS_BORDER | extra, 0, 0, width,
                           height, SharedParent().Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
}

// A canvas that starts in a colour no row paints.
class Canvas : public testsupport::Canvas {
 public:
  Canvas(int width, int height) : testsupport::Canvas(width, height) { Fill(RGB(1, 2, 3)); }
  // Number of pixels in a rectangle whose colour is not `background`.
  int Inked(const RECT& r, COLORREF background) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (At(x, y) != background) ++n;
    return n;
  }
};

// Whether the canvas shows bitmap `id` of the test program at (x, y), its white pixels showing
// `background` (CLR_INVALID: whatever is behind them).
inline ::testing::AssertionResult ShowsBitmap(const Canvas& canvas, int id, int x, int y, COLORREF background) {
  fw::Bitmap bitmap(::LoadBitmapW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id)));
  if (!bitmap) return ::testing::AssertionFailure() << "no bitmap " << id;
  BITMAP info{};
  ::GetObjectW(bitmap.get(), sizeof(info), &info);
  fw::MemoryDc dc(::CreateCompatibleDC(nullptr));
  fw::SelectObjectScope select(dc.get(), bitmap.get());
  for (int j = 0; j < info.bmHeight; ++j)
    for (int i = 0; i < info.bmWidth; ++i) {
      COLORREF want = ::GetPixel(dc.get(), i, j);
      if (want == RGB(255, 255, 255)) {
        if (background == CLR_INVALID) continue;
        want = background;
      }
      if (canvas.At(x + i, y + j) != want)
        return ::testing::AssertionFailure() << "bitmap " << id << " differs at " << i << "," << j;
    }
  return ::testing::AssertionSuccess();
}

// Writes a configuration file (UTF-16 with byte-order mark) with the texts and pictures the lists
// use, and loads it.
inline bool LoadTestConfig(UIConfig& config, const std::wstring& folder) {
  const std::wstring pictures = std::wstring(TEST_SOURCE_DIR) + L"\\suite\\data\\pictures\\";
  std::wstring xml = L"\xFEFF<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<Brambix><UIConfig>\r\n<Picture>\r\n";
  const wchar_t* stars[][2] = {{L"GrayStar", L"star_gray.png"}, {L"YellowStar", L"star_yellow.png"},
                               {L"RedStar", L"star_red.png"}};
  for (auto& s : stars)
    xml += std::wstring(L"<PicItem Used=\"1\" Name=\"") + s[0] + L"\" Type=\"png\" Path=\"" + pictures + s[1] + L"\"/>\r\n";
  xml += L"</Picture>\r\n<Text>\r\n";
  const wchar_t* texts[][2] = {{L"AdviceNotClean", L"建议保留"}, {L"AdviceCleanAble", L"可以清理"},
                               {L"AdviceCleanNow", L"建议立即清理"}, {L"AdviceCleanUnknown", L"暂无建议"},
                               {L"VicousSoftDesc", L"差评说明"}, {L"OtherSoftDesc", L"其他说明"}};
  for (auto& t : texts)
    xml += std::wstring(L"<TextItem Used=\"1\" Name=\"") + t[0] + L"\" Type=\"string\" Value=\"" + t[1] + L"\"/>\r\n";
  xml += L"</Text>\r\n</UIConfig></Brambix>\r\n";
  const std::wstring path = folder + L"\\Brambix.xml";
  {
    fw::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file) return false;
    DWORD written = 0;
    ::WriteFile(file.get(), xml.data(), static_cast<DWORD>(xml.size() * sizeof(wchar_t)), &written, nullptr);
  }
  return config.Load(path, L"Brambix");
}

inline std::wstring TempFolder() {
  wchar_t base[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, base);
  std::wstring folder = std::wstring(base) + L"brambix-lists-" + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

// Delivers what is queued for this thread.
inline void Pump() {
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&m);
    ::DispatchMessageW(&m);
  }
}

// A left click at a point of the list's client area, as the list view gets it from the mouse. The
// button-up goes into the queue first: the list view waits for it inside its button-down handling
// (to tell a click from a drag).
inline void Click(HWND list, POINT p, UINT down = WM_LBUTTONDOWN, UINT up = WM_LBUTTONUP) {
  const LPARAM at = MAKELPARAM(p.x, p.y);
  ::PostMessageW(list, up, 0, at);
  ::SendMessageW(list, down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, at);
  Pump();
}
inline void RightClick(HWND list, POINT p) { Click(list, p, WM_RBUTTONDOWN, WM_RBUTTONUP); }

// Answers the kit's message box with the given caption from another thread, by clicking the button
// of that id, as a user would. The boxes are modal: once the action that may show one has returned,
// Wait() ends the watch and reports whether a box was answered.
class BoxAnswerer {
 public:
  BoxAnswerer(std::wstring caption, int buttonId)
      : caption_(std::move(caption)), id_(buttonId), uiThread_(::GetCurrentThreadId()) {
    thread_ = std::thread([this] { Run(); });
  }
  ~BoxAnswerer() { Wait(); }
  bool Wait() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return answered_;
  }
  bool Answered() const { return answered_; }
  const std::wstring& Text() const { return text_; }

 private:
  void Run() {
    // Bounded by the clock, generously: a loaded machine may take long to show the box.
    for (DWORD start = ::GetTickCount(); !answered_ && !stop_ && ::GetTickCount() - start < 60000;) {
      HWND box = FindBox();
      if (box && ::IsWindowVisible(box)) {
        HWND textControl = ::GetDlgItem(box, 1100);
        if (textControl) {
          wchar_t buffer[512] = {};
          ::GetWindowTextW(textControl, buffer, 512);
          text_ = buffer;
        }
        HWND button = ::GetDlgItem(box, id_);
        if (button) {
          ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(id_, BN_CLICKED), reinterpret_cast<LPARAM>(button));
          answered_ = true;
          break;
        }
      }
      ::Sleep(10);
    }
    // Whatever box is still up after the wait (one this watch did not expect) is closed, so that a
    // test fails instead of hanging in it.
    if (!answered_ && !stop_) {
      ::EnumThreadWindows(uiThread_, &CloseDialog, 0);
    }
  }
  // A box of the test's own UI thread with the expected caption (other programs may show boxes too).
  struct Search {
    const std::wstring* caption;
    HWND found;
  };
  static BOOL CALLBACK MatchBox(HWND w, LPARAM l) {
    auto* s = reinterpret_cast<Search*>(l);
    wchar_t name[16] = {};
    ::GetClassNameW(w, name, 16);
    if (std::wstring(name) != L"#32770" || fw::GetWindowTextString(w) != *s->caption) return TRUE;
    s->found = w;
    return FALSE;
  }
  HWND FindBox() const {
    Search search{&caption_, nullptr};
    ::EnumThreadWindows(uiThread_, &MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  static BOOL CALLBACK CloseDialog(HWND w, LPARAM) {
    wchar_t name[16] = {};
    ::GetClassNameW(w, name, 16);
    if (std::wstring(name) == L"#32770") ::PostMessageW(w, WM_CLOSE, 0, 0);
    return TRUE;
  }

  std::wstring caption_;
  int id_;
  DWORD uiThread_;
  std::wstring text_;
  std::atomic<bool> answered_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace listtest
