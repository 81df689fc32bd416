#include "launcher/MainWindow.h"

#include "launcher/Companion.h"
#include "resources/UnlatcherLayout.h"
#include "launcher/Texts.h"

namespace unlatcher {

namespace {

constexpr char kClassName[] = "UnlatcherWindow";
// The window's face; statics paint their background with it, which makes them look transparent.
constexpr int kFaceColor = COLOR_BTNFACE;

// The initial text of each control of the layout.
const char* InitialText(int id) {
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
      return "";
  }
}

// 9 points at 96 dpi, in a face that Simplified Chinese Windows always has.
HFONT CreateChineseFont() {
  return ::CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, text::kFontFace);
}

bool RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  if (::GetClassInfoExA(instance, kClassName, &wc)) return true;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
  wc.hbrBackground = ::GetSysColorBrush(kFaceColor);
  wc.lpszClassName = kClassName;
  return ::RegisterClassExA(&wc) != 0;
}

}  // namespace

bool MainWindow::Create(HINSTANCE instance, int show) {
  if (!RegisterWindowClass(instance, &MainWindow::Procedure)) return false;
  const RECT& r = layout::kWindowRect;
  HWND hwnd = ::CreateWindowExA(0, kClassName, text::kCaption, layout::kWindowStyle, r.left, r.top, r.right - r.left,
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
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  try {
    LRESULT result = self->OnMessage(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      self->hwnd_ = nullptr;
    }
    return result;
  } catch (...) {
    // Only allocation can fail here; the message is left to the default handling.
    return ::DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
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
  return ::DefWindowProcA(hwnd_, message, wParam, lParam);
}

bool MainWindow::OnCreate() {
  font_.reset(CreateChineseFont());
  return CreateControls();
}

bool MainWindow::CreateControls() {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(hwnd_, GWLP_HINSTANCE));
  for (const layout::ControlLayout& c : layout::kControls) {
    HWND control = ::CreateWindowExA(c.exStyle, c.className, InitialText(c.id), WS_CHILD | WS_VISIBLE | c.style, c.x,
                                     c.y, c.width, c.height, hwnd_, reinterpret_cast<HMENU>(INT_PTR(c.id)),
                                     instance, nullptr);
    if (!control) return false;
    if (font_.get()) ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  prompt_ = ::GetDlgItem(hwnd_, kPromptLabelId);
  pathEdit_ = ::GetDlgItem(hwnd_, kPathEditId);
  return true;
}

void MainWindow::OnCreated() {
  dropTarget_.reset(FileDropTarget::Create([this](const std::string& path) { OnFileDropped(path); }));
  if (dropTarget_) {
    dropTarget_->AcceptFiles(true);
    dropRegistered_ = SUCCEEDED(::RegisterDragDrop(pathEdit_, dropTarget_.get()));
  }
  companion::CopyTemplate();
}

void MainWindow::OnFileDropped(const std::string& path) {
  SetPathText(path.c_str());
}

void MainWindow::OnClear() {
  SetPathText("");
  SetPrompt(text::kPrompt);
}

void MainWindow::OnUnlock() {
  companion::RecordPath(PathText());
  if (PathText().empty()) {
    SetPrompt(text::kPathError);
    return;
  }
  companion::StartScript();
}

LRESULT MainWindow::OnCtlColorStatic(HDC dc) {
  ::SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(kFaceColor));
}

void MainWindow::OnDestroy() {
  if (dropRegistered_) ::RevokeDragDrop(pathEdit_);
  dropRegistered_ = false;
  if (dropTarget_) dropTarget_->Detach();
  dropTarget_.reset();
  ::PostQuitMessage(0);
}

std::string MainWindow::PathText() const {
  int length = ::GetWindowTextLengthA(pathEdit_);
  std::string text(length, '\0');
  int copied = length > 0 ? ::GetWindowTextA(pathEdit_, text.data(), length + 1) : 0;
  text.resize(copied);
  return text;
}

void MainWindow::SetPathText(const char* text) {
  ::SetWindowTextA(pathEdit_, text);
}

void MainWindow::SetPrompt(const char* text) {
  ::SetWindowTextA(prompt_, text);
}

}  // namespace unlatcher
