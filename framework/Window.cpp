#include "framework/Window.h"

#include <commctrl.h>

#include <unordered_map>

#include "framework/Text.h"

namespace fw {
namespace {

constexpr UINT_PTR kSubclassId = 0xB4A3;

// Windows whose messages an object of this module takes. UI thread only.
std::unordered_map<HWND, CWnd*>& WindowMap() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

// Child window that a parent notification came from, or null.
HWND NotificationSource(UINT message, WPARAM w, LPARAM l, HWND parent) {
  switch (message) {
    case WM_NOTIFY:
      return l ? reinterpret_cast<NMHDR*>(l)->hwndFrom : nullptr;
    case WM_COMMAND:
      return reinterpret_cast<HWND>(l);
    case WM_DRAWITEM:
      return w ? reinterpret_cast<DRAWITEMSTRUCT*>(l)->hwndItem : nullptr;
    case WM_MEASUREITEM:
      return w ? ::GetDlgItem(parent, static_cast<int>(w)) : nullptr;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR:
      return reinterpret_cast<HWND>(l);
    default:
      return nullptr;
  }
}

}  // namespace

CWnd::~CWnd() {
  if (subclassed_) Unsubclass();
}

HWND CWnd::Detach() {
  if (subclassed_) Unsubclass();
  HWND w = hwnd_;
  hwnd_ = nullptr;
  return w;
}

void CWnd::RegisterHandle(HWND window) {
  hwnd_ = window;
  WindowMap()[window] = this;
}

void CWnd::UnregisterHandle() {
  auto& map = WindowMap();
  auto it = map.find(hwnd_);
  if (it != map.end() && it->second == this) map.erase(it);
}

bool CWnd::Subclass(HWND window) {
  if (!window || !::IsWindow(window) || subclassed_) return false;
  if (!::SetWindowSubclass(window, &CWnd::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
    return false;
  subclassed_ = true;
  RegisterHandle(window);
  return true;
}

void CWnd::Unsubclass() {
  if (!subclassed_) return;
  ::RemoveWindowSubclass(hwnd_, &CWnd::SubclassProc, kSubclassId);
  UnregisterHandle();
  subclassed_ = false;
}

bool CWnd::CreateControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle,
                         const RECT& rect, HWND parent, int id) {
  HWND w = ::CreateWindowExW(exStyle, windowClass, text, style, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  if (!w) return false;
  if (!Subclass(w)) {
    ::DestroyWindow(w);
    return false;
  }
  return true;
}

CWnd* CWnd::FromHandle(HWND window) {
  auto& map = WindowMap();
  auto it = map.find(window);
  return it == map.end() ? nullptr : it->second;
}

bool CWnd::PreTranslateMessage(MSG*) { return false; }

std::wstring CWnd::GetText() const { return GetWindowTextString(hwnd_); }

RECT CWnd::ClientRect() const {
  RECT r{};
  ::GetClientRect(hwnd_, &r);
  return r;
}

RECT CWnd::WindowRect() const {
  RECT r{};
  ::GetWindowRect(hwnd_, &r);
  return r;
}

RECT CWnd::RectInParent() const {
  RECT r = WindowRect();
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void CWnd::RedrawNow() const { fw::RedrawNow(hwnd_); }

void CWnd::ModifyStyle(DWORD remove, DWORD add) const {
  LONG_PTR s = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, (s & ~static_cast<LONG_PTR>(remove)) | add);
}

void CWnd::ModifyStyleEx(DWORD remove, DWORD add) const {
  LONG_PTR s = ::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE);
  ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, (s & ~static_cast<LONG_PTR>(remove)) | add);
}

bool CWnd::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
bool CWnd::OnReflected(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool CWnd::ReflectToChild(UINT message, WPARAM w, LPARAM l, HWND parent, LRESULT& result) {
  HWND source = NotificationSource(message, w, l, parent);
  if (!source || source == parent) return false;
  CWnd* child = FromHandle(source);
  return child && child->OnReflected(message, w, l, result);
}

LRESULT CWnd::Default() {
  if (!current_) return 0;
  return ::DefSubclassProc(hwnd_, current_->message, current_->w, current_->l);
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                    DWORD_PTR selfData) {
  auto* self = reinterpret_cast<CWnd*>(selfData);
  CurrentMessage current{message, w, l};
  const CurrentMessage* outer = self->current_;
  self->current_ = &current;
  LRESULT result = 0;
  bool handled = ReflectToChild(message, w, l, window, result) || self->OnMessage(message, w, l, result);
  self->current_ = outer;
  if (!handled) result = ::DefSubclassProc(window, message, w, l);
  if (message == WM_NCDESTROY) {
    self->Unsubclass();
    self->hwnd_ = nullptr;
    self->OnFinalDestroy();
  }
  return result;
}

}  // namespace fw
