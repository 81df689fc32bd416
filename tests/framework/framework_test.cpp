// The window framework under Wine: dialogs from templates, member binding, subclassing and
// notification reflection, pre-translation, the pumping wait and the RAII owners.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "framework/App.h"
#include "framework/ComPtr.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "framework/ModuleState.h"
#include "framework/Text.h"
#include "framework/Thread.h"

namespace {

constexpr UINT kPing = WM_APP + 7;

// A list view that answers its own column-click notification (reflected from the dialog).
class ReflectingList : public fw::CListCtrl {
 public:
  int clicks = 0;

 protected:
  bool OnReflected(UINT message, WPARAM, LPARAM l, LRESULT& result) override {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == LVN_COLUMNCLICK) {
      ++clicks;
      result = 0;
      return true;
    }
    return false;
  }
};

class TestDialog : public fw::CDialog {
 public:
  TestDialog() : CDialog(300) {}
  fw::CStatic title;
  fw::CButton scan;
  ReflectingList list;
  int scanCommands = 0;
  int pings = 0;
  bool swallowEscape = true;

 protected:
  void BindControls() override {
    Bind(title, 1001);
    Bind(scan, 1002);
  }
  bool OnInitDialog() override {
    list.SubclassDlgItem(1003, Hwnd());
    list.InsertColumn(0, L"名称", LVCFMT_LEFT, 100);
    return true;
  }
  bool OnCommand(int id, int code, HWND control) override {
    if (id == 1002) {
      ++scanCommands;
      return true;
    }
    return CDialog::OnCommand(id, code, control);
  }
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override {
    if (message == kPing) {
      ++pings;
      result = 42;
      return true;
    }
    return CDialog::OnMessage(message, w, l, result);
  }
  bool PreTranslateMessage(MSG* m) override {
    if (swallowEscape && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) return true;
    return CDialog::PreTranslateMessage(m);
  }
};

class TestApp : public fw::CWinApp {
 public:
  int inits = 0;
  bool InitInstance() override {
    ++inits;
    return true;
  }
} g_app;

fw::Window MakeParent() {
  return fw::Window(::CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                      nullptr, nullptr, nullptr, nullptr));
}

TEST(Framework, DialogFromTemplateBindsAndDispatches) {
  fw::Window parent = MakeParent();
  ASSERT_TRUE(parent);
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(parent.get()));
  EXPECT_EQ(dialog.title.Hwnd(), ::GetDlgItem(dialog.Hwnd(), 1001));
  EXPECT_EQ(dialog.title.GetText(), L"标题");
  EXPECT_EQ(dialog.scan.GetText(), L"扫描");
  EXPECT_EQ(fw::CWnd::FromHandle(dialog.Hwnd()), &dialog);

  dialog.scan.Click();
  EXPECT_EQ(dialog.scanCommands, 1);
  EXPECT_EQ(dialog.Send(kPing), 42);
  EXPECT_EQ(dialog.pings, 1);

  // A notification from the list reaches the list's own object first.
  NMLISTVIEW click{};
  click.hdr.hwndFrom = dialog.list.Hwnd();
  click.hdr.idFrom = 1003;
  click.hdr.code = LVN_COLUMNCLICK;
  dialog.Send(WM_NOTIFY, 1003, reinterpret_cast<LPARAM>(&click));
  EXPECT_EQ(dialog.list.clicks, 1);
  EXPECT_EQ(dialog.list.GetColumnWidth(0), 100);

  dialog.DestroyWindow();
  EXPECT_EQ(dialog.Hwnd(), nullptr);
  EXPECT_FALSE(dialog.list.IsSubclassed());
}

// An object that counts the pings its window gets and answers them with its tag.
class PingCounter : public fw::CWnd {
 public:
  explicit PingCounter(int tag) : tag_(tag) {}
  int pings = 0;
  bool destroyed = false;

 protected:
  bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
    if (message != kPing) return false;
    ++pings;
    result = Default() + tag_;
    return true;
  }
  void OnFinalDestroy() override { destroyed = true; }

 private:
  int tag_;
};

LRESULT CALLBACK OuterProc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR calls) {
  if (message == kPing) ++*reinterpret_cast<int*>(calls);
  return ::DefSubclassProc(window, message, w, l);
}

// An edit control with the text "text" in a parent window, and its own procedure.
struct EditWindow {
  fw::Window parent = MakeParent();
  HWND edit = ::CreateWindowExW(0, L"EDIT", L"text", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent.get(), nullptr,
                                nullptr, nullptr);
  LONG_PTR own = ::GetWindowLongPtrW(edit, GWLP_WNDPROC);
};

// Letting go of a window while another procedure was put in front of the object's keeps the chain
// whole: the outer procedure and the window's own still get every message, and a later object
// takes the place over.
TEST(Framework, SubclassKeepsTheChainWhenLetGoUnderAnother) {
  EditWindow window;
  HWND edit = window.edit;
  ASSERT_NE(edit, nullptr);
  const LONG_PTR own = window.own;
  auto first = std::make_unique<PingCounter>(100);
  ASSERT_TRUE(first->Subclass(edit));
  PingCounter intruder(1);
  EXPECT_FALSE(intruder.Subclass(edit));  // one object per window
  int outerCalls = 0;
  ASSERT_TRUE(::SetWindowSubclass(edit, &OuterProc, 1, reinterpret_cast<DWORD_PTR>(&outerCalls)));
  EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 100);
  EXPECT_EQ(first->pings, 1);

  first.reset();  // lets go while the outer procedure is in front
  EXPECT_EQ(fw::CWnd::FromHandle(edit), nullptr);
  EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 0);
  EXPECT_EQ(outerCalls, 2);
  EXPECT_EQ(::SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 4);  // the edit's own procedure still answers

  PingCounter second(5);
  ASSERT_TRUE(second.Subclass(edit));
  EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 5);
  EXPECT_EQ(outerCalls, 3);
  second.Unsubclass();
  ASSERT_TRUE(::RemoveWindowSubclass(edit, &OuterProc, 1));

  // In front again once the outer procedure left, an object that lets go puts the window's own
  // procedure back.
  PingCounter third(7);
  ASSERT_TRUE(third.Subclass(edit));
  EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 7);
  third.Unsubclass();
  EXPECT_EQ(::GetWindowLongPtrW(edit, GWLP_WNDPROC), own);

  PingCounter last(9);
  ASSERT_TRUE(last.Subclass(edit));
  ::DestroyWindow(edit);
  EXPECT_TRUE(last.destroyed);
  EXPECT_EQ(last.Hwnd(), nullptr);
  EXPECT_FALSE(last.IsSubclassed());
}

// Takes the pings while `takes`, with its own answer; counts what it sees, WM_NCDESTROY included.
class PingFilter : public fw::MessageFilter {
 public:
  bool takes = false;
  int pings = 0;
  bool sawEnd = false;

  bool FilterMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT& result) override {
    if (message == WM_NCDESTROY) sawEnd = true;
    if (message != kPing) return false;
    ++pings;
    if (!takes) return false;
    result = 1000;
    return true;
  }
};

// A filter sees a window's messages before the window's object, with or without one, and whichever
// of the two lets go first, the chain stays whole and the window's own procedure comes back once
// neither is left.
TEST(Framework, MessageFilterGoesBeforeTheObjectAndKeepsTheChain) {
  EditWindow window;
  HWND edit = window.edit;
  ASSERT_NE(edit, nullptr);
  const LONG_PTR own = window.own;
  PingFilter filter, other;
  ASSERT_TRUE(fw::SetMessageFilter(edit, &filter));
  EXPECT_FALSE(fw::SetMessageFilter(edit, &other));  // one filter per window
  EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 0);
  EXPECT_EQ(filter.pings, 1);

  {
    PingCounter object(100);
    ASSERT_TRUE(object.Subclass(edit));  // the filter's hook is taken over, not doubled
    EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 100);
    filter.takes = true;
    EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 1000);
    EXPECT_EQ(object.pings, 1);
    EXPECT_EQ(filter.pings, 3);
    ASSERT_TRUE(fw::SetMessageFilter(edit, nullptr));  // the object stays
    EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 100);
    EXPECT_EQ(filter.pings, 3);
    ASSERT_TRUE(fw::SetMessageFilter(edit, &filter));
  }
  EXPECT_EQ(::SendMessageW(edit, kPing, 0, 0), 1000);  // the filter outlives the object
  EXPECT_EQ(::SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 4);
  ASSERT_TRUE(fw::SetMessageFilter(edit, nullptr));
  EXPECT_EQ(::GetWindowLongPtrW(edit, GWLP_WNDPROC), own);

  ASSERT_TRUE(fw::SetMessageFilter(edit, &filter));
  ::DestroyWindow(edit);
  EXPECT_TRUE(filter.sawEnd);
  bool refusedFromAnotherThread = false;
  std::thread([&] { refusedFromAnotherThread = !fw::SetMessageFilter(window.parent.get(), &other); }).join();
  EXPECT_TRUE(refusedFromAnotherThread);
}

TEST(Framework, PreTranslationWalksFromChildToDialog) {
  fw::Window parent = MakeParent();
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(parent.get()));
  MSG escape{dialog.scan.Hwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_TRUE(g_app.PreTranslateMessage(&escape));
  MSG other{dialog.scan.Hwnd(), WM_MOUSEMOVE, 0, 0};
  EXPECT_FALSE(g_app.PreTranslateMessage(&other));
  MSG foreign{parent.get(), WM_KEYDOWN, VK_ESCAPE, 0};
  EXPECT_FALSE(g_app.PreTranslateMessage(&foreign));
}

TEST(Framework, AppInitialisesOnceAndModuleStateScopes) {
  EXPECT_EQ(fw::App(), &g_app);
  EXPECT_TRUE(g_app.EnsureInitialised());
  EXPECT_TRUE(g_app.EnsureInitialised());
  EXPECT_EQ(g_app.inits, 1);

  HINSTANCE self = fw::ThisModuleInstance();
  EXPECT_EQ(self, ::GetModuleHandleW(nullptr));
  EXPECT_EQ(fw::CurrentResourceModule(), self);
  fw::ModuleStateScope scope;
  EXPECT_EQ(fw::CurrentResourceModule(), self);
}

TEST(Framework, NumberedTextsAndFormatting) {
  EXPECT_EQ(fw::LoadText(100), L"已信任插件(%d)");
  EXPECT_EQ(fw::FormatText(100, 3), L"已信任插件(3)");
  EXPECT_EQ(fw::LoadText(999), L"");
  EXPECT_EQ(fw::Format(L"%2.1f 分", 7.5), L"7.5 分");
  EXPECT_EQ(fw::Format(L"%s-%d", L"中文", 12), L"中文-12");
  std::wstring longText(5000, L'x');
  EXPECT_EQ(fw::Format(L"%s", longText.c_str()).size(), 5000u);
  EXPECT_EQ(fw::ToCodePage(L"中", 936), std::string("\xD6\xD0"));
  EXPECT_EQ(fw::FromCodePage("\xD6\xD0", 936), L"中");
}

// Texts from outside the program are filled, never formatted: each case gives the text, what the
// caller fills in, and the result.
TEST(Framework, FillFormatReadsOnlyTheGivenValues) {
  const struct {
    const wchar_t* text;
    std::initializer_list<fw::FormatValue> values;
    const wchar_t* filled;
  } cases[] = {
      {L"扫描完成，共发现 %d 款插件，其中差评插件 %d 款。", {12, 3}, L"扫描完成，共发现 12 款插件，其中差评插件 3 款。"},
      {L"正在扫描：%s", {L"C:\\a%sb\\%d.dll"}, L"正在扫描：C:\\a%sb\\%d.dll"},
      {L"%i|%u|%d", {-1, -1, -1}, L"-1|4294967295|-1"},
      {L"100%%，%s", {L"好"}, L"100%，好"},
      // Escapes of an address and conversions the caller does not fill stay as written.
      {L"http://r.example/p?n=%B6%F1%E2%C8&q=%s&lang=%n%x%p%20", {L"t"}, L"http://r.example/p?n=%B6%F1%E2%C8&q=t&lang=%n%x%p%20"},
      // Each kind of placeholder takes the values of its kind; one left without a value stays.
      {L"%d 款，%d 款，%s", {5}, L"5 款，%d 款，%s"},
      {L"%s 与 %d", {7, L"x"}, L"x 与 7"},
      {L"信任成功%s%n，已信任插件 %d 款 %d。", {1}, L"信任成功%s%n，已信任插件 1 款 %d。"},
      {L"仅 %d", {1, 2, L"多余"}, L"仅 1"},
      {L"结尾的 %", {1}, L"结尾的 %"},
      {L"", {1}, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::FillFormat(c.text, c.values), c.filled) << fw::ToUtf8(c.text);
}

// A worker's blocking send to a window of this thread is served while this thread waits.
TEST(Framework, PumpingWaitServesWorkerSends) {
  fw::Window parent = MakeParent();
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(parent.get()));
  HWND target = dialog.Hwnd();
  LRESULT answers[3] = {};
  fw::WorkerThread worker;
  ASSERT_TRUE(worker.Start([&] {
    for (auto& a : answers) a = ::SendMessageW(target, kPing, 0, 0);
  }));
  fw::PumpingWait(worker.Handle());
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(dialog.pings, 3);
  for (auto a : answers) EXPECT_EQ(a, 42);
}

// A quit request met while waiting is kept for the caller's loop, and sent messages are still served.
TEST(Framework, PumpingWaitKeepsAQuitAndHonoursItsTimeout) {
  fw::Window parent = MakeParent();
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create(parent.get()));
  HWND target = dialog.Hwnd();
  ::PostQuitMessage(7);
  fw::WorkerThread worker;
  ASSERT_TRUE(worker.Start([&] {
    ::Sleep(50);
    for (int i = 0; i < 3; ++i) ::SendMessageW(target, kPing, 0, 0);
  }));
  EXPECT_TRUE(fw::PumpingWait(worker.Handle()));
  EXPECT_EQ(dialog.pings, 3);
  MSG msg;
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);

  fw::Handle never(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  EXPECT_FALSE(fw::PumpingWait(never.get(), 50));
}

TEST(Framework, OwnersCloseWhatTheyOwn) {
  HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE copy = nullptr;
  ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), raw, ::GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS));
  {
    fw::Handle owner(raw);
    fw::Handle moved(std::move(owner));
    EXPECT_FALSE(owner);
    EXPECT_TRUE(moved);
  }
  DWORD flags = 0;
  EXPECT_FALSE(::GetHandleInformation(raw, &flags));  // closed by the owner
  EXPECT_TRUE(::GetHandleInformation(copy, &flags));
  ::CloseHandle(copy);

  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  { fw::RegKey owner(key); }
  DWORD subkeys = 0;
  EXPECT_NE(::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);

  HBITMAP bitmap = ::CreateBitmap(4, 4, 1, 32, nullptr);
  { fw::Bitmap owner(bitmap); }
  EXPECT_EQ(::GetObjectType(bitmap), 0u);

  HWND window = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  { fw::Window owner(window); }
  EXPECT_FALSE(::IsWindow(window));

  HMODULE module = ::LoadLibraryW(L"msimg32.dll");
  ASSERT_NE(module, nullptr);
  { fw::Module owner(module); }
  EXPECT_EQ(::GetModuleHandleW(L"msimg32.dll"), nullptr);

  fw::ComApartment com;
  IUnknown* raw_unknown = nullptr;
  ASSERT_EQ(::CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(&raw_unknown)), S_OK);
  raw_unknown->AddRef();
  { auto owner = fw::ComPtr<IUnknown>::Attach(raw_unknown); }
  EXPECT_EQ(raw_unknown->Release(), 0u);  // the owner gave back its reference

  int cleaned = 0;
  {
    fw::ScopeExit guard([&] { ++cleaned; });
  }
  EXPECT_EQ(cleaned, 1);
}

}  // namespace
