#include "framework/Window.h"

#include <mutex>
#include <unordered_map>

#include "framework/Text.h"

namespace fw {
namespace {

// Windows whose messages an object of this module takes. UI thread only.
std::unordered_map<HWND, CWnd*>& WindowMap() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

// The window procedures this module put in front of others. The hook is found in a table of the
// process rather than in a window property: a property read is a round trip to the window server
// under Wine, and a list view sends its header and its parent hundreds of messages per inserted row.
// A hook whose object and filter let go while another procedure was in front of it stays as a plain
// pass-on (both null) until the window is destroyed, so that the chain is never cut.
struct Hook {
  CWnd* owner;
  MessageFilter* filter;
  WNDPROC previous;
};

class HookTable {
 public:
  bool Find(HWND window, Hook& hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hooks_.find(window);
    if (it == hooks_.end()) return false;
    hook = it->second;
    return true;
  }
  void Set(HWND window, const Hook& hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    hooks_[window] = hook;
  }
  void Erase(HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    hooks_.erase(window);
  }

 private:
  std::mutex mutex_;
  std::unordered_map<HWND, Hook> hooks_;
};

HookTable& Hooks() {
  static HookTable table;
  return table;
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

namespace {

// Puts the framework's procedure in front of the window's own, or takes over the hook already there
// (a pass-on, or one whose owner or filter stays); `change` fills in what is new, or refuses.
template <typename Change>
bool HookIn(HWND window, WNDPROC proc, Change change) {
  if (!window || !::IsWindow(window)) return false;
  // Only the window's own thread may replace its procedure.
  if (::GetWindowThreadProcessId(window, nullptr) != ::GetCurrentThreadId()) return false;
  Hook hook{};
  const bool hooked = Hooks().Find(window, hook);
  if (!change(hook)) return false;
  if (!hooked) {
    hook.previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
    if (!hook.previous) return false;
  }
  Hooks().Set(window, hook);
  return true;
}

// Takes the framework's procedure out again when nothing wants the hook any more and nothing stands
// in front of it; otherwise it stays, as a pass-on at the least.
void HookOut(HWND window, WNDPROC proc, Hook hook) {
  const bool inFront = ::GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(proc);
  if (!hook.owner && !hook.filter && inFront) {
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook.previous));
    Hooks().Erase(window);
  } else {
    Hooks().Set(window, hook);
  }
}

}  // namespace

bool SetMessageFilter(HWND window, MessageFilter* filter) {
  if (!filter) {
    Hook hook{};
    if (!Hooks().Find(window, hook)) return true;
    hook.filter = nullptr;
    HookOut(window, &CWnd::HookProc, hook);
    return true;
  }
  return HookIn(window, &CWnd::HookProc, [filter](Hook& hook) {
    if (hook.filter && hook.filter != filter) return false;
    hook.filter = filter;
    return true;
  });
}

bool CWnd::Subclass(HWND window) {
  if (subclassed_) return false;
  const bool taken = HookIn(window, &CWnd::HookProc, [this](Hook& hook) {
    if (hook.owner) return false;
    hook.owner = this;
    return true;
  });
  if (!taken) return false;
  subclassed_ = true;
  RegisterHandle(window);
  return true;
}

void CWnd::Unsubclass() {
  if (!subclassed_) return;
  Hook hook{};
  if (Hooks().Find(hwnd_, hook)) {
    hook.owner = nullptr;
    HookOut(hwnd_, &CWnd::HookProc, hook);
  }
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
  Hook hook{};
  if (!Hooks().Find(hwnd_, hook)) return ::DefWindowProcW(hwnd_, current_->message, current_->w, current_->l);
  return ::CallWindowProcW(hook.previous, hwnd_, current_->message, current_->w, current_->l);
}

LRESULT CALLBACK CWnd::HookProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  Hook hook{};
  if (!Hooks().Find(window, hook)) return ::DefWindowProcW(window, message, w, l);
  CWnd* self = hook.owner;
  LRESULT result = 0;
  bool handled = hook.filter && hook.filter->FilterMessage(window, message, w, l, result);
  if (self && !handled) {
    CurrentMessage current{message, w, l};
    const CurrentMessage* outer = self->current_;
    self->current_ = &current;
    handled = ReflectToChild(message, w, l, window, result) || self->OnMessage(message, w, l, result);
    self->current_ = outer;
  }
  if (!handled) result = ::CallWindowProcW(hook.previous, window, message, w, l);
  if (message == WM_NCDESTROY) {
    // The handler may have let go of the window already; the hook itself ends with the window.
    Hook now{};
    if (Hooks().Find(window, now) && now.owner) {
      CWnd* owner = now.owner;
      owner->Unsubclass();
      owner->hwnd_ = nullptr;
      owner->OnFinalDestroy();
    }
    Hooks().Erase(window);
  }
  return result;
}

}  // namespace fw
