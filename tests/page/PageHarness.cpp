/*
 * Drives a page DLL from a test process as a host program would: it loads the exports, creates the
 * page in a top-level window, sends it mouse input and reads its controls back. Everything on the
 * UI thread advances through PumpUntil, which hands messages to the page's filter first and then
 * runs its idle function, so a wait anywhere in a test keeps the page working. A HostedPage must
 * be created before it is activated or clicked. Message boxes block the UI thread in their own
 * loop, so a second thread finds and answers them.
 */
#include "tests/page/PageHarness.h"

#include <commctrl.h>

namespace pagetest {

// No trailing backslash: C:\t\x.exe gives C:\t, so callers add their own separator.
std::wstring ExeFolder() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.find_last_of(L'\\'));
}

std::string Utf8(const std::wstring& text) {
  // WideCharToMultiByte fails on a length of zero, so empty text has to leave here.
  if (text.empty()) return {};
  // With an explicit length no terminator is counted, so n is exactly the number of bytes to
  // allocate: one "é" gives 2.
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring Environment(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2] = {};
  DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  // A value that fits returns its length without the terminator; one that doesn't returns the size
  // needed, which is at least the buffer size. Unset, empty and overlong variables therefore all
  // come back as an empty string.
  return n > 0 && n < MAX_PATH * 2 ? value : L"";
}

const Exports& Page() {
  // Loaded on the first call and kept for the life of the process. An export that isn't found
  // stays null, which is why callers test the pointer before using it.
  static Exports e = [] {
    Exports x;
    x.module = ::LoadLibraryW((ExeFolder() + L"\\Brambix\\Brambix.dll").c_str());
    auto get = [&](const char* name) { return reinterpret_cast<void*>(::GetProcAddress(x.module, name)); };
    x.create = reinterpret_cast<CreateBrambixPageEntryFn>(get("CreateBrambixPageEntry"));
    x.isSupported = reinterpret_cast<IsSupportedFn>(get("IsSupported"));
    x.filter = reinterpret_cast<FilterDllMsgFn>(get("FilterDllMsg"));
    x.idle = reinterpret_cast<ProcessDllIdleFn>(get("ProcessDllIdle"));
    return x;
  }();
  return e;
}

// Names and handlers grow together, so the same index in both belongs to one subscription.
// Unsubscribing only logs the name and leaves both entries in place.
int TestHost::Subscribe(const wchar_t* name, ICmdHandler* handler) {
  subscribed.push_back(name);
  handlers.push_back(handler);
  return 0;
}

int TestHost::Unsubscribe(const wchar_t* name, ICmdHandler*) {
  unsubscribed.push_back(name);
  return 0;
}

// Empties the queue, runs idle, then tests the condition, so done sees the effects of every
// message handled in that round. An empty done means pumping for the whole time and returning
// true.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A nonzero result means the page consumed the message; dispatching it as well would handle
      // it twice.
      if (!Page().filter || !Page().filter(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
    }
    if (Page().idle) Page().idle();
    if (done && done()) return true;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The condition gets one last test at the deadline.
    if (::GetTickCount() - start > milliseconds) return done ? done() : true;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

void Pump(DWORD milliseconds) { PumpUntil(nullptr, milliseconds); }

namespace {

// The page's engine starts on its timer 0; the subclass sees the tick after the page handled it.
struct EngineStartWatch {
  bool started = false;
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
    const LRESULT result = ::DefSubclassProc(window, message, w, l);
    if (message == WM_TIMER && w == 0) reinterpret_cast<EngineStartWatch*>(data)->started = true;
    return result;
  }
};

}  // namespace

bool ActivateAndWaitForEngine(IPageEntry* entry, HWND page, DWORD milliseconds) {
  // The subclass holds a pointer to this local, so it must be removed before returning, whether or
  // not the engine started. It is installed before Activate so that no tick can be missed.
  EngineStartWatch watch;
  ::SetWindowSubclass(page, &EngineStartWatch::Proc, 0xE5A7, reinterpret_cast<DWORD_PTR>(&watch));
  entry->Activate(0, 0);
  const bool started = PumpUntil([&] { return watch.started; }, milliseconds);
  ::RemoveWindowSubclass(page, &EngineStartWatch::Proc, 0xE5A7);
  return started;
}

// Redirects one by-name import of a loaded module by overwriting its address slot. Only calls made
// through that module's import table change; the replacement needs the same signature and calling
// convention. Returns false if the import isn't found.
bool PatchImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    if (::lstrcmpiA(reinterpret_cast<char*>(base + d->Name), dll) != 0) continue;
    // The loader overwrites FirstThunk with addresses, while OriginalFirstThunk keeps the names.
    // Both arrays run in step, so the index of a name is also the index of its slot.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::string(reinterpret_cast<char*>(byName->Name)) != function) continue;
      DWORD old = 0;
      ::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      ::VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
      return true;
    }
  }
  return false;
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[1024] = {};
  ::GetWindowTextW(window, buffer, 1024);
  return buffer;
}

// Reads the window's own style bit, unlike IsWindowVisible, so a hidden parent doesn't make a
// control count as hidden.
bool Shown(HWND window) { return window && (::GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0; }
bool Enabled(HWND window) { return window && ::IsWindowEnabled(window); }

std::vector<Row> Rows(HWND list) {
  std::vector<Row> rows;
  const int n = ListView_GetItemCount(list);
  for (int i = 0; i < n; ++i) {
    Row row;
    for (int c = 0; c < 5; ++c) {
      wchar_t buffer[512] = {};
      ListView_GetItemText(list, i, c, buffer, 512);
      row.text[c] = buffer;
    }
    row.ticked = ListView_GetCheckState(list, i) != 0;
    rows.push_back(row);
  }
  return rows;
}

int ColumnWidth(HWND list, int column) { return ListView_GetColumnWidth(list, column); }

std::wstring ColumnTitle(HWND list, int column) {
  wchar_t buffer[128] = {};
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT;
  c.pszText = buffer;
  c.cchTextMax = 128;
  ListView_GetColumn(list, column, &c);
  return buffer;
}

int FindRow(const std::vector<Row>& rows, const std::wstring& title) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].text[0] == title) return static_cast<int>(i);
  return -1;
}

// Matches part of the text in the live list, where FindRow wants the whole title in a snapshot:
// "Tool" finds "My Tool 2" here only.
int RowContaining(HWND list, const std::wstring& title) {
  for (int i = 0; i < ListView_GetItemCount(list); ++i) {
    wchar_t text[512] = {};
    ListView_GetItemText(list, i, 0, text, 512);
    if (std::wstring(text).find(title) != std::wstring::npos) return i;
  }
  return -1;
}

bool UserKeyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

void ClickList(HWND list, POINT point) {
  // The button-up is posted first because a list view's button-down handler runs its own loop
  // waiting for the release. With the message already queued that loop ends; sent afterwards, it
  // would come too late.
  const LPARAM at = MAKELPARAM(point.x, point.y);
  ::PostMessageW(list, WM_LBUTTONUP, 0, at);
  ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  Pump(100);
}

HostedPage::HostedPage(int width, int height) {
  parent_ = ::CreateWindowExW(0, L"STATIC", L"Tessaly", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                              height, nullptr, nullptr, nullptr, nullptr);
}

HostedPage::~HostedPage() {
  // The entry goes while its parent window still exists.
  Release();
  if (parent_) ::DestroyWindow(parent_);
}

bool HostedPage::Create() {
  if (!parent_ || !Page().create) return false;
  entry_ = Page().create(parent_, &host_);
  if (!entry_) return false;
  page_ = entry_->GetWindow();
  RECT client;
  ::GetClientRect(parent_, &client);
  ::MoveWindow(page_, 0, 0, client.right, client.bottom, TRUE);
  ::ShowWindow(page_, SW_SHOW);
  Pump(50);
  return ::IsWindow(page_) != FALSE;
}

void HostedPage::Activate(bool engineStarts) {
  if (engineStarts) {
    ActivateAndWaitForEngine(entry_, page_);
    return;
  }
  entry_->Activate(0, 0);
  Pump(300);
}

void HostedPage::Release() {
  if (!entry_) return;
  // Clearing the pointer afterwards lets a test release early and the destructor call this again
  // without effect.
  entry_->Detach();
  entry_->Release();
  entry_ = nullptr;
}

// The mouse comes over the button, goes down and up inside it: what the standard buttons and the
// picture button both take for a click.
void HostedPage::Click(int id) {
  HWND button = Item(id);
  RECT r;
  ::GetClientRect(button, &r);
  // Client coordinates: a 100 by 30 button is hit at (50, 15).
  const LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
  ::SendMessageW(button, WM_MOUSEMOVE, 0, centre);
  ::SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  ::SendMessageW(button, WM_LBUTTONUP, 0, centre);
}

bool HostedPage::WaitForIdle(DWORD milliseconds) {
  return PumpUntil([&] { return Shown(Item(kScan)) && !Shown(Item(kCancel)); }, milliseconds);
}

// Sent, not posted, so the record needs to live only until this returns.
void HostedPage::ShowStatus(int kind, const void* record) {
  ::SendMessageW(page_, kMsgShowStatus, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(record));
}

MessageBoxUser::MessageBoxUser(int answer, DWORD patienceMs)
    : uiThread_(::GetCurrentThreadId()), answer_(answer), patience_(patienceMs), thread_([this] { Watch(); }) {}

MessageBoxUser::~MessageBoxUser() {
  if (thread_.joinable()) thread_.join();
}

// Waits for the watcher to end, up to its full patience if no box appears. Read caption, text and
// buttons only after this: the watcher fills them without a lock, and the join makes them visible
// here.
bool MessageBoxUser::Done() {
  if (thread_.joinable()) thread_.join();
  return answered_;
}

namespace {

constexpr int kKitMessageTextId = 1100;

struct BoxSearch {
  HWND box = nullptr;
};

BOOL CALLBACK FindKitBox(HWND window, LPARAM context) {
  wchar_t cls[32] = {};
  ::GetClassNameW(window, cls, 32);
  // The dialog class alone would match any dialog, so the text control's id must be present too.
  // Returning FALSE ends the enumeration at the first match.
  if (::IsWindowVisible(window) && std::wstring(cls) == L"#32770" && ::GetDlgItem(window, kKitMessageTextId)) {
    reinterpret_cast<BoxSearch*>(context)->box = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectButton(HWND child, LPARAM context) {
  wchar_t cls[32] = {};
  ::GetClassNameW(child, cls, 32);
  if (::lstrcmpiW(cls, L"Button") == 0) reinterpret_cast<std::vector<int>*>(context)->push_back(::GetDlgCtrlID(child));
  return TRUE;
}

}  // namespace

void MessageBoxUser::Watch() {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < patience_) {
    BoxSearch search;
    ::EnumThreadWindows(uiThread_, &FindKitBox, reinterpret_cast<LPARAM>(&search));
    if (search.box) {
      ::Sleep(50);  // a person reads before pressing
      // Everything is read before the click, since the click may destroy the box.
      caption = TextOf(search.box);
      text = TextOf(::GetDlgItem(search.box, kKitMessageTextId));
      ::EnumChildWindows(search.box, &CollectButton, reinterpret_cast<LPARAM>(&buttons));
      HWND button = ::GetDlgItem(search.box, answer_);
      DWORD_PTR result = 0;
      // The timeout keeps this thread from hanging for good if the UI thread stops answering.
      if (button) ::SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, 5000, &result);
      answered_ = button != nullptr;
      return;
    }
    ::Sleep(20);
  }
}

PaintRecorder::PaintRecorder(HWND window) : window_(window) {
  ::SetWindowSubclass(window_, &PaintRecorder::Proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

PaintRecorder::~PaintRecorder() {
  // The window may be destroyed before the recorder.
  if (::IsWindow(window_)) ::RemoveWindowSubclass(window_, &PaintRecorder::Proc, 1);
}

LRESULT CALLBACK PaintRecorder::Proc(HWND w, UINT message, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  // Noted before the window paints, so each entry is the time a WM_PAINT arrived.
  if (message == WM_PAINT) reinterpret_cast<PaintRecorder*>(data)->paints.push_back(::GetTickCount());
  return ::DefSubclassProc(w, message, wp, lp);
}

}  // namespace pagetest
