/*
 * Runs the main window: a path is typed or dropped into an edit box, and the unlock button records
 * it for the companion script and starts that script. Procedure ties the window handle to its
 * MainWindow object and passes messages to OnMessage, which calls one handler for each event. The
 * controls, font and drop target are set up while the window is being created, and the drop target
 * is taken down in WM_DESTROY. Refusals appear in the prompt label, which the next successful
 * recording or a clear resets.
 */
#include "launcher/MainWindow.h"

#include "launcher/Companion.h"
#include "resources/UnlatcherLayout.h"
#include "launcher/Texts.h"

namespace unlatcher {

namespace {

constexpr wchar_t kClassName[] = L"UnlatcherWindow";
// The window's face; statics paint their background with it, which makes them look transparent.
constexpr int kFaceColor = COLOR_BTNFACE;

// The initial text of each control of the layout.
const wchar_t* InitialText(int id) {
  // The path edit has no case of its own and so starts empty.
  switch (id) {
    case kPromptLabelId:
      return text::kPrompt;
    case kPathCaptionId:
      return text::kPathCaption;
    case kClearButtonId:
      return text::kClear;
    case kUnlockButtonId:
      return text::kUnlock;
    default:
      return L"";
  }
}

// 9 points at 96 dpi, in a face that Simplified Chinese Windows always has.
HFONT CreateChineseFont() {
  // A negative height asks for the character height without internal leading: 9 points * 96 / 72 =
  // 12 pixels.
  return ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, text::kFontFace);
}

// What the prompt says when the path could not be recorded; null when it was.
const wchar_t* RefusalFor(companion::Recorded recorded) {
  switch (recorded) {
    case companion::Recorded::kNotInCodePage:
      return text::kPathNotInCodePage;
    case companion::Recorded::kWildcard:
      return text::kPathError;
    case companion::Recorded::kNotWritten:
      return text::kSettingsNotWritten;
    case companion::Recorded::kYes:
      break;
  }
  return nullptr;
}

bool RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // A class that is already registered is reused, since registering the same name again would
  // fail.
  if (::GetClassInfoExW(instance, kClassName, &wc)) return true;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
  wc.hbrBackground = ::GetSysColorBrush(kFaceColor);
  wc.lpszClassName = kClassName;
  return ::RegisterClassExW(&wc) != 0;
}

}  // namespace

// WM_NCCREATE and WM_CREATE are handled inside CreateWindowExW, so once it succeeds the controls
// exist and pathEdit_ can take the focus. The object must outlive the window, which keeps a plain
// pointer to it.
bool MainWindow::Create(HINSTANCE instance, int show) {
  if (!RegisterWindowClass(instance, &MainWindow::Procedure)) return false;
  const RECT& r = layout::kWindowRect;
  HWND hwnd = ::CreateWindowExW(0, kClassName, text::kCaption, layout::kWindowStyle, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, instance, this);
  if (!hwnd) return false;
  ::ShowWindow(hwnd, show);
  ::UpdateWindow(hwnd);
  // Ready for typing a path at once.
  ::SetFocus(pathEdit_);
  return true;
}

LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Set before OnMessage first runs, because OnMessage passes hwnd_ to the default processing.
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no object is tied
  // to the window yet.
  if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    LRESULT result = self->OnMessage(message, wParam, lParam);
    // This is the last message of the window. The link is cut only after OnMessage has returned,
    // as the default processing there still needs hwnd_.
    if (message == WM_NCDESTROY) {
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
    }
    return result;
  } catch (...) {
    // Only allocation can fail here; the message is left to the default handling.
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // -1 makes the system destroy the window and CreateWindowExW return null, which Create
      // reports as false.
      if (!OnCreate()) return -1;
      OnCreated();
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == kClearButtonId) OnClear();
        if (LOWORD(wParam) == kUnlockButtonId) OnUnlock();
      }
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnCtlColorStatic(reinterpret_cast<HDC>(wParam));
    case WM_DESTROY:
      OnDestroy();
      return 0;
  }
  return ::DefWindowProcW(hwnd_, message, wParam, lParam);
}

bool MainWindow::OnCreate() {
  // The controls use this font without owning it, so font_ has to stay alive as long as they do.
  // It is made before them because CreateControls hands it to each one.
  font_.reset(CreateChineseFont());
  return CreateControls();
}

bool MainWindow::CreateControls() {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
  for (const layout::ControlLayout& c : layout::kControls) {
    HWND control = ::CreateWindowExW(c.exStyle, c.className, InitialText(c.id), WS_CHILD | WS_VISIBLE | c.style, c.x,
                                     c.y, c.width, c.height, hwnd_, reinterpret_cast<HMENU>(INT_PTR(c.id)),
                                     instance, nullptr);
    if (!control) return false;
    // Without a font the control keeps the system default and creation goes on.
    if (font_.get()) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  // The ids passed as the menu argument above are what GetDlgItem looks up here.
  prompt_ = ::GetDlgItem(hwnd_, kPromptLabelId);
  pathEdit_ = ::GetDlgItem(hwnd_, kPathEditId);
  return true;
}

void MainWindow::OnCreated() {
  // The new target comes with one reference, which dropTarget_ takes over; a null from a failed
  // allocation just leaves the window without drag and drop. The callback captures this, so
  // OnDestroy must detach it.
  dropTarget_.reset(FileDropTarget::Create([this](const std::wstring& path) { OnFileDropped(path); }));
  if (dropTarget_) {
    dropTarget_->AcceptFiles(true);
    // RegisterDragDrop needs OleInitialize to have been called on this thread. The result is kept
    // so that OnDestroy revokes only a registration that succeeded.
    dropRegistered_ = SUCCEEDED(::RegisterDragDrop(pathEdit_, dropTarget_.get()));
  }
  // A failed copy is not shown: the path is written again before every start of the script, and
  // that write is checked.
  companion::CopyTemplate();
}

void MainWindow::OnFileDropped(const std::wstring& path) {
  SetPathText(path.c_str());
}

void MainWindow::OnClear() {
  SetPathText(L"");
  SetPrompt(text::kPrompt);
}

void MainWindow::OnUnlock() {
  const std::wstring path = PathText();
  if (path.empty()) {
    SetPrompt(text::kPathError);
    return;
  }
  // Only kYes yields null, so the script is never started with a path that was not recorded.
  if (const wchar_t* refusal = RefusalFor(companion::RecordPath(path))) {
    SetPrompt(refusal);
    return;
  }
  SetPrompt(text::kPrompt);
  companion::StartScript();
}

LRESULT MainWindow::OnCtlColorStatic(HDC dc) {
  ::SetBkMode(dc, TRANSPARENT);
  // System colour brushes belong to the system, so this one is neither stored nor deleted.
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(kFaceColor));
}

void MainWindow::OnDestroy() {
  // A parent gets WM_DESTROY before its children are destroyed, so the edit's handle is still
  // valid for revoking.
  if (dropRegistered_) ::RevokeDragDrop(pathEdit_);
  dropRegistered_ = false;
  // OLE may still hold a reference after the reset below; detaching first keeps a late drop from
  // calling into this window.
  if (dropTarget_) dropTarget_->Detach();
  dropTarget_.reset();
  ::PostQuitMessage(0);
}

std::wstring MainWindow::PathText() const {
  int length = ::GetWindowTextLengthW(pathEdit_);
  std::wstring text(length, L'\0');
  // The count includes the terminator: for "C:\a" the length is 4 and the call gets 5, the null
  // landing on the string's own terminator. The reported length may exceed the real one, hence the
  // resize to what was copied.
  int copied = length > 0 ? ::GetWindowTextW(pathEdit_, text.data(), length + 1) : 0;
  text.resize(copied);
  return text;
}

void MainWindow::SetPathText(const wchar_t* text) {
  ::SetWindowTextW(pathEdit_, text);
}

void MainWindow::SetPrompt(const wchar_t* text) {
  ::SetWindowTextW(prompt_, text);
}

}  // namespace unlatcher
