/*
 * Lets a test show a modal dialog on its main thread while a second thread plays the user. A
 * message-only window on the dialog's thread carries functions across: sent ones are waited for,
 * posted ones queue behind earlier posts. ModalDriver starts the second thread before DoModal is
 * called, finds the dialog by owner and title, runs the script and then closes leftovers, while
 * Join keeps the dialog's thread handling messages until that is done. The remaining helpers
 * imitate clicks and keys, query the UI kit, read the clipboard and supply configurations, one of
 * them loaded from a file in a temporary folder.
 */
#include "tests/dialogs_detail/DialogTestSupport.h"

#include <commctrl.h>

#include <memory>

#include "framework/ComPtr.h"
#include "framework/Handles.h"

namespace dialogtest {
namespace {

constexpr UINT kMsgRun = WM_APP + 1;
constexpr wchar_t kUiClass[] = L"DialogTestUi";

struct Found {
  HWND owner;
  const std::wstring* caption;
  HWND result = nullptr;
};

bool IsDialogClass(HWND window) {
  // A class name longer than 15 characters arrives cut, which cannot make it equal to the six
  // characters compared below.
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  return std::wstring(name) == L"#32770";
}

// Called from the driver, this waits for the dialog's thread, because reading the title of a
// window in the same process sends it WM_GETTEXT.
std::wstring TitleOf(HWND window) {
  wchar_t title[256] = {};
  ::GetWindowTextW(window, title, 256);
  return title;
}

BOOL CALLBACK MatchDialog(HWND w, LPARAM l) {
  auto& f = *reinterpret_cast<Found*>(l);
  // The owner must match exactly, so a search with a null owner passes over message boxes that
  // belong to a dialog. TRUE moves on to the next window.
  if (!IsDialogClass(w) || !::IsWindowVisible(w) || ::GetWindow(w, GW_OWNER) != f.owner) return TRUE;
  if (!f.caption->empty() && TitleOf(w) != *f.caption) return TRUE;
  f.result = w;
  return FALSE;
}

BOOL CALLBACK CollectDialog(HWND w, LPARAM l) {
  if (IsDialogClass(w)) reinterpret_cast<std::vector<HWND>*>(l)->push_back(w);
  return TRUE;
}

std::wstring TestFolder() {
  wchar_t base[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, base);
  std::wstring folder = std::wstring(base) + L"brambix-dialogs-" + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

bool WriteUtf16File(const std::wstring& path, const std::wstring& text) {
  fw::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr) !=
         FALSE;
}

std::wstring ConfigXml() {
  // The byte order mark is part of the text, as WriteUtf16File adds nothing of its own.
  std::wstring xml = L"\xFEFF<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<Brambix><UIConfig>\r\n<Text>\r\n";
  const std::wstring texts[][2] = {
      {L"SoftName", L"软件名称"},       {L"Description", L"描述"},
      {L"Companny", L"公司"},           {L"CopyDetailInfoSuccess", kCopiedText},
      {L"TrustedCaption", kTrustedCaption}, {L"DetailCaption", kDetailCaption},
  };
  // The texts go in unescaped, so none of them may hold a double quote, an ampersand or a
  // less-than sign.
  for (auto& t : texts)
    xml += L"<TextItem Used=\"1\" Name=\"" + t[0] + L"\" Type=\"string\" Value=\"" + t[1] + L"\"/>\r\n";
  xml += L"</Text>\r\n<Win>\r\n";
  xml += L"<WinItem Used=\"1\" Name=\"TrustedPlugin\" IconName=\"\" CaptionName=\"TrustedCaption\" Width=\"" +
         std::to_wstring(kTrustedWidth) + L"\" Height=\"" + std::to_wstring(kTrustedHeight) + L"\"/>\r\n";
  xml += L"<WinItem Used=\"1\" Name=\"PluginDetailInfo\" IconName=\"\" CaptionName=\"DetailCaption\" Width=\"" +
         std::to_wstring(kDetailWidth) + L"\" Height=\"" + std::to_wstring(kDetailHeight) + L"\"/>\r\n";
  xml += L"</Win>\r\n</UIConfig></Brambix>\r\n";
  return xml;
}

}  // namespace

// Must be constructed on the thread that will show the dialogs, since both the id and the window
// belong to the calling thread.
UiThread::UiThread() : id_(::GetCurrentThreadId()) {
  // Registers the list and tree classes; a dialog template that holds such controls cannot be
  // created without them.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
  ::InitCommonControlsEx(&controls);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &UiThread::WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kUiClass;
  ::RegisterClassW(&wc);  // a second registration fails harmlessly
  // Message-only: it never shows among the thread's top-level windows.
  window_ = ::CreateWindowExW(0, kUiClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

UiThread::~UiThread() {
  if (window_) ::DestroyWindow(window_);
}

LRESULT CALLBACK UiThread::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == kMsgRun) {
    auto* fn = reinterpret_cast<std::function<void()>*>(l);
    (*fn)();
    if (w) delete fn;  // a posted function belongs to the queue
    // Run takes this 1 as proof that the function was called.
    return 1;
  }
  return ::DefWindowProcW(window, message, w, l);
}

bool UiThread::Run(const std::function<void()>& fn) {
  if (::GetCurrentThreadId() == id_) {
    fn();
    return true;
  }
  DWORD_PTR result = 0;
  auto* target = const_cast<std::function<void()>*>(&fn);
  return ::SendMessageTimeoutW(window_, kMsgRun, 0, reinterpret_cast<LPARAM>(target), SMTO_NORMAL, kBoundMs, &result) &&
         result == 1;
}

void UiThread::Post(std::function<void()> fn) {
  auto* owned = new std::function<void()>(std::move(fn));
  // wParam 1 hands the copy to WindowProc, which deletes it after the call. When posting fails no
  // message carries it, so it is deleted here.
  if (!::PostMessageW(window_, kMsgRun, 1, reinterpret_cast<LPARAM>(owned))) delete owned;
}

// Call it from another thread: the dialog's own thread would block in the wait and not reach the
// posted function. The lambda shares the event, which therefore stays open even if the function
// runs after the wait has given up.
bool UiThread::Flush() {
  auto done = std::make_shared<fw::Handle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Post([done] { ::SetEvent(done->get()); });
  return ::WaitForSingleObject(done->get(), kBoundMs) == WAIT_OBJECT_0;
}

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
  const DWORD start = ::GetTickCount();
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps: from 0xFFFFFFF0
  // to 0x10 gives 32 ms.
  while (::GetTickCount() - start <= static_cast<DWORD>(milliseconds)) {
    if (done()) return true;
    ::Sleep(10);
  }
  // A last look catches a condition that came true during the final sleep.
  return done();
}

HWND FindDialog(DWORD thread, HWND owner, const std::wstring& caption) {
  Found found{owner, &caption};
  ::EnumThreadWindows(thread, &MatchDialog, reinterpret_cast<LPARAM>(&found));
  return found.result;
}

HWND WaitForDialog(DWORD thread, HWND owner, const std::wstring& caption, int milliseconds) {
  HWND dialog = nullptr;
  WaitUntil([&] { return (dialog = FindDialog(thread, owner, caption)) != nullptr; }, milliseconds);
  return dialog;
}

void CloseDialogsOf(DWORD thread) {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < static_cast<DWORD>(kBoundMs)) {
    std::vector<HWND> open;
    ::EnumThreadWindows(thread, &CollectDialog, reinterpret_cast<LPARAM>(&open));
    if (open.empty()) return;
    // Owned windows (boxes) first: their modal loop has to end before the owner's can.
    for (HWND w : open)
      if (::GetWindow(w, GW_OWNER)) ::PostMessageW(w, WM_CLOSE, 0, 0);
    for (HWND w : open)
      if (!::GetWindow(w, GW_OWNER)) ::PostMessageW(w, WM_CLOSE, 0, 0);
    ::Sleep(100);
  }
}

ModalDriver::ModalDriver(UiThread& ui, std::wstring caption, std::function<void(HWND)> script, HWND owner)
    : ui_(ui), caption_(std::move(caption)), script_(std::move(script)), owner_(owner) {
  // If the thread did not start there is nothing to wait for, so Join returns at once.
  if (!thread_.Start([this] { Drive(); })) joined_ = true;
}

void ModalDriver::Join() {
  if (joined_) return;
  // The driver may still be sending to this thread or waiting in Flush; a wait without message
  // handling would hold both up until the bounds ran out.
  fw::PumpingWait(thread_.Handle());
  joined_ = true;
}

void ModalDriver::Drive() {
  HWND dialog = WaitForDialog(ui_.Id(), owner_, caption_);
  found_ = dialog != nullptr;
  if (dialog) {
    // The dialog is up; its modal loop takes messages once the first Flush returns.
    ui_.Flush();
    script_(dialog);
    if (!WaitUntil([dialog] { return !::IsWindow(dialog); })) ADD_FAILURE() << "the script left the dialog open";
  } else {
    ADD_FAILURE() << "no dialog came up";
  }
  // Runs even when no dialog matched, so that one with an unexpected title or owner does not keep
  // DoModal from returning.
  CloseDialogsOf(ui_.Id());
}

void SendCommand(HWND dialog, int id) {
  ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void PostCommand(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void PostKey(HWND target, UINT key) {
  // The lParam holds a repeat count of 1 and the scan code from bit 16; the release also sets bits
  // 30 and 31. With scan code 0x1C for Enter that is 0x001C0001 down and 0xC01C0001 up.
  const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  ::PostMessageW(target, WM_KEYDOWN, key, 1 | (scan << 16));
  ::PostMessageW(target, WM_KEYUP, key, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

HWND FocusOf(DWORD thread) {
  GUITHREADINFO info{sizeof(info)};
  return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

bool QueryKit(HWND window, SkivraWindowRecord* out) {
  HMODULE kit = ::GetModuleHandleW(L"Skivra.dll");
  auto query = kit ? reinterpret_cast<SkivraQueryWindowFn>(::GetProcAddress(kit, "Skivra_QueryWindow")) : nullptr;
  if (!query) return false;
  query(window, out);
  return true;
}

const UIConfig& SharedConfig() {
  // Built by the first caller and never deleted, so the reference holds until the process ends. A
  // failed load is reported in that first test, and later callers get the same object.
  static const UIConfig* config = [] {
    static fw::ComApartment com;
    auto* c = new UIConfig;
    const std::wstring path = TestFolder() + L"\\Brambix.xml";
    EXPECT_TRUE(WriteUtf16File(path, ConfigXml()));
    EXPECT_TRUE(c->Load(path, L"Brambix")) << "the configuration needs the UI kit beside the test program";
    return c;
  }();
  return *config;
}

const UIConfig& EmptyConfig() {
  static const UIConfig config;
  return config;
}

bool ReadClipboardText(std::wstring& out) {
  bool opened = false;
  WaitUntil([&] { return opened = ::OpenClipboard(nullptr) != FALSE; });
  if (!opened) return false;
  out.clear();
  // The handle stays the clipboard's property and is unlocked but not freed. Without Unicode text
  // `out` is empty and the answer is still true.
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* text = static_cast<const wchar_t*>(::GlobalLock(data))) {
      out = text;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return true;
}

}  // namespace dialogtest
