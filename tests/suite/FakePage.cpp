// A page module for testing the host program: it has the four exports, makes a page window with a
// start button, and writes everything the host does to it into the file named by FAKEPAGE_LOG, one
// UTF-8 line each. FAKEPAGE_CREATE_FAILS=1 makes creation fail, FAKEPAGE_UNSUPPORTED=1 makes
// IsSupported answer 0, FAKEPAGE_REFUSE_CLOSE=n refuses the first n QueryClose calls.
// Messages WM_USER+5 and WM_USER+6 posted to the page window are seen by FilterDllMsg; the second
// is consumed there and must never reach the window.
#include <windows.h>

#include <string>

#include "contracts/PageEntry.h"

namespace {

// WM_USER is 1024, so these appear in the log as 1029 and 1030.
constexpr UINT kSeenMessage = WM_USER + 5;
constexpr UINT kConsumedMessage = WM_USER + 6;
constexpr wchar_t kClass[] = L"FakeBrambixPage";

// Unset, empty and too long all give an empty string: on a short buffer the call returns the size
// it needs, which is at least 1024 here.
std::wstring Env(const wchar_t* name) {
  wchar_t value[1024] = {};
  DWORD n = GetEnvironmentVariableW(name, value, 1024);
  return n > 0 && n < 1024 ? value : L"";
}

// The file is opened and closed for each line, with reading and writing shared, so a test can
// follow the log while the host runs. Without a log path, or if the file cannot be opened, the
// line is dropped.
void Log(const std::wstring& line) {
  std::wstring path = Env(L"FAKEPAGE_LOG");
  if (path.empty()) return;
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::wstring text = line + L"\r\n";
  // The first call only measures. The explicit length leaves out the terminating null, so none
  // ends up between the lines of the log.
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), n, &written, nullptr);
  CloseHandle(file);
}

HMODULE g_module = nullptr;
// Set when a page is created and counted down by QueryClose.
int g_refusals = 0;

LRESULT CALLBACK PageProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_COMMAND:
      // A control passes its window handle in lp, so a real click on the start button logs
      // "Command 2073 from control", while a command sent with lp 0 logs just "Command 2073".
      Log(L"Command " + std::to_wstring(LOWORD(wp)) + (lp ? L" from control" : L""));
      return 0;
    case WM_SIZE:
      Log(L"Size " + std::to_wstring(LOWORD(lp)) + L"x" + std::to_wstring(HIWORD(lp)));
      return 0;
    case 4029:
    case 4030:
    case 4031:
    case kSeenMessage:
    // Handled only so that a leak shows: "Message 1030" in the log means the host dispatched a
    // message the filter had consumed.
    case kConsumedMessage:
      Log(L"Message " + std::to_wstring(m));
      return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

class Handler final : public ICmdHandler {
 public:
  int CONTRACT_CALL OnCommand(const wchar_t* name, int a, int b) override {
    Log(std::wstring(L"OnCommand ") + name + L" " + std::to_wstring(a) + L" " + std::to_wstring(b));
    return 0;
  }
};

// The host keeps pointers to handler_, which lives inside this object. Detach must therefore come
// before Release, which deletes the object, and Create before both, since it sets host_ and
// window_.
class Page final : public IPageEntry {
 public:
  int CONTRACT_CALL Release() override {
    Log(L"Release");
    // The window may already be gone, destroyed along with its parent.
    if (IsWindow(window_)) DestroyWindow(window_);
    delete this;
    return 0;
  }
  HWND CONTRACT_CALL GetWindow() override { return window_; }
  int CONTRACT_CALL Activate(int, int) override {
    // IsWindowVisible also looks at the parents, so 1 means that the host had shown both the page
    // and what holds it before activating.
    Log(L"Activate visible=" + std::to_wstring(IsWindowVisible(window_) ? 1 : 0));
    SendMessageW(window_, 4031, 0, 0);
    return 1;
  }
  int CONTRACT_CALL Deactivate(int, int) override { return 1; }
  // With two refusals set, successive calls answer 0, 0, 1 and then stay at 1.
  int CONTRACT_CALL QueryClose() override {
    bool refuse = g_refusals > 0;
    if (refuse) --g_refusals;
    Log(refuse ? L"QueryClose 0" : L"QueryClose 1");
    return refuse ? 0 : 1;
  }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL Detach() override {
    Log(L"Detach");
    host_->Unsubscribe(L"ExaminScanPluginStart", &handler_);
    host_->Unsubscribe(L"ExaminScanPluginFinish", &handler_);
    return 1;
  }
  int CONTRACT_CALL Reserved2(int, int, int) override { return 0; }
  int CONTRACT_CALL ApplySkin(int value) override {
    Log(L"ApplySkin " + std::to_wstring(value));
    return 0;
  }
  void* CONTRACT_CALL Destroy(unsigned) override { return this; }
  HWND CONTRACT_CALL Create(HWND parent, IPageHost* host) override {
    host_ = host;
    // Created without WS_VISIBLE and at a nominal size: showing and sizing it is left to the host,
    // and the log tells whether that happened.
    window_ = CreateWindowExW(0, kClass, L"页面", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 100, 100, parent, nullptr, g_module,
                              nullptr);
    CreateWindowExW(0, L"BUTTON", L"开始扫描", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 120, 30, window_,
                    reinterpret_cast<HMENU>(2073), g_module, nullptr);
    host->Subscribe(L"ExaminScanPluginStart", &handler_);
    host->Subscribe(L"ExaminScanPluginFinish", &handler_);
    return window_;
  }

 private:
  HWND window_ = nullptr;
  IPageHost* host_ = nullptr;
  Handler handler_;
};

}  // namespace

extern "C" IPageEntry* __stdcall CreateBrambixPageEntry(HWND parent, IPageHost* host) {
  Log(L"CreateBrambixPageEntry parent=" + std::to_wstring(IsWindow(parent) ? 1 : 0));
  // Checked after the log line but before anything is made, so a failed creation still leaves a
  // record and nothing to release.
  if (Env(L"FAKEPAGE_CREATE_FAILS") == L"1") return nullptr;
  // An unset variable reads as empty, which _wtoi turns into 0: no refusals.
  g_refusals = _wtoi(Env(L"FAKEPAGE_REFUSE_CLOSE").c_str());
  WNDCLASSW wc{};
  wc.lpfnWndProc = PageProc;
  wc.hInstance = g_module;
  wc.lpszClassName = kClass;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  // The result is ignored: on a second creation in the same process the class is already
  // registered and still usable.
  RegisterClassW(&wc);
  Page* page = new Page;
  page->Create(parent, host);
  return page;
}

extern "C" int __stdcall IsSupported() { return Env(L"FAKEPAGE_UNSUPPORTED") == L"1" ? 0 : 1; }

// The call itself is logged once, since a message loop would flood the file; the two test messages
// are logged each time. A return of 1 marks the message as consumed, 0 lets it go on to its
// window.
extern "C" int __stdcall FilterDllMsg(MSG* message) {
  static bool first = true;
  if (first) Log(L"FilterDllMsg");
  first = false;
  if (message->message == kSeenMessage || message->message == kConsumedMessage)
    Log(L"Filter " + std::to_wstring(message->message));
  return message->message == kConsumedMessage ? 1 : 0;
}

extern "C" void __stdcall ProcessDllIdle() {
  static bool first = true;
  if (first) Log(L"ProcessDllIdle");
  first = false;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  // Stored at load, before an export can be called, because the window class and both windows are
  // created with it.
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}
