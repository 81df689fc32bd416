#pragma once
// The window base. A CWnd wraps a window handle without owning it; Subclass() routes the window's
// messages to the object's OnMessage by putting the framework's window procedure in front of the
// window's own, until WM_NCDESTROY. Derived classes answer the messages they care about in
// OnMessage, each with one named handler, and leave the rest to the default processing.
//
// Notifications a control sends its parent (WM_NOTIFY, WM_COMMAND, WM_DRAWITEM, WM_MEASUREITEM,
// WM_CTLCOLOR*) are offered first to the control's own object (OnReflected), so a control class can
// handle its own notifications.
#include <windows.h>

#include <string>

namespace fw {

// Sees the messages of a window before the window's object (if any) and its own procedure, without
// being the window's object: one per window, set with SetMessageFilter. True: handled, with `result`.
class MessageFilter {
 public:
  virtual bool FilterMessage(HWND window, UINT message, WPARAM w, LPARAM l, LRESULT& result) = 0;

 protected:
  ~MessageFilter() = default;
};

// Puts `filter` in front of the messages of `window` (of this thread), or takes it away (null);
// false when the window is not of this thread or already has another filter. A window's filter
// ends with the window, after it has seen WM_NCDESTROY.
bool SetMessageFilter(HWND window, MessageFilter* filter);

class CWnd {
 public:
  CWnd() = default;
  explicit CWnd(HWND window) : hwnd_(window) {}
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND Hwnd() const { return hwnd_; }
  operator HWND() const { return hwnd_; }
  bool IsWindow() const { return hwnd_ && ::IsWindow(hwnd_); }

  // Wraps a window without taking its messages.
  void Attach(HWND window) { hwnd_ = window; }
  HWND Detach();
  // Takes the window's messages (the window must not be wrapped by another CWnd).
  bool Subclass(HWND window);
  bool SubclassDlgItem(int id, HWND parent) { return Subclass(::GetDlgItem(parent, id)); }
  void Unsubclass();
  bool IsSubclassed() const { return subclassed_; }

  // Creates a window of an existing class and subclasses it.
  bool CreateControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle,
                     const RECT& rect, HWND parent, int id);

  // The object that takes the messages of `window`, or null.
  static CWnd* FromHandle(HWND window);

  // Called by the framework's pre-translation for messages of this window and its children
  // before they are dispatched; true: the message was consumed.
  virtual bool PreTranslateMessage(MSG* message);

  // Common operations (one line each, so that feature code reads plainly).
  HWND GetDlgItem(int id) const { return ::GetDlgItem(hwnd_, id); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(hwnd_); }
  HWND GetParent() const { return ::GetParent(hwnd_); }
  void SetText(const std::wstring& text) const { ::SetWindowTextW(hwnd_, text.c_str()); }
  std::wstring GetText() const;
  void Show(bool show) const { ::ShowWindow(hwnd_, show ? SW_SHOW : SW_HIDE); }
  void Enable(bool enable) const { ::EnableWindow(hwnd_, enable ? TRUE : FALSE); }
  bool IsVisible() const { return ::IsWindowVisible(hwnd_) != FALSE; }
  bool IsEnabled() const { return ::IsWindowEnabled(hwnd_) != FALSE; }
  void Move(int x, int y, int width, int height, bool repaint = true) const {
    ::MoveWindow(hwnd_, x, y, width, height, repaint ? TRUE : FALSE);
  }
  void SetPosition(int x, int y) const {
    ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT ClientRect() const;
  RECT WindowRect() const;
  // The window's rectangle in its parent's client coordinates.
  RECT RectInParent() const;
  void Invalidate(bool erase = true) const { ::InvalidateRect(hwnd_, nullptr, erase ? TRUE : FALSE); }
  void SetRedraw(bool redraw) const { Send(WM_SETREDRAW, redraw ? TRUE : FALSE); }
  void RedrawNow() const;
  LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(hwnd_, message, w, l); }
  bool Post(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(hwnd_, message, w, l) != FALSE; }
  DWORD Style() const { return static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE)); }
  void ModifyStyle(DWORD remove, DWORD add) const;
  void ModifyStyleEx(DWORD remove, DWORD add) const;
  HFONT GetFont() const { return reinterpret_cast<HFONT>(Send(WM_GETFONT)); }

 protected:
  // Answers one message; false leaves it to the default processing. `result` is the message's
  // result when handled.
  virtual bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result);
  // A notification that this control sent its parent; true when handled here.
  virtual bool OnReflected(UINT message, WPARAM w, LPARAM l, LRESULT& result);
  // The window is gone; the object no longer has a handle.
  virtual void OnFinalDestroy() {}

  // The default processing of the message being handled now (inside OnMessage).
  LRESULT Default();

  // Offers a parent's notification to the object of the control it came from.
  static bool ReflectToChild(UINT message, WPARAM w, LPARAM l, HWND parent, LRESULT& result);

  // Dispatches one message for this object: reflection, OnMessage, then `fallback` when unhandled.
  struct CurrentMessage {
    UINT message;
    WPARAM w;
    LPARAM l;
  };
  const CurrentMessage* current_ = nullptr;
  HWND hwnd_ = nullptr;

  void RegisterHandle(HWND window);
  void UnregisterHandle();
  friend class CDialog;

 private:
  static LRESULT CALLBACK HookProc(HWND window, UINT message, WPARAM w, LPARAM l);
  friend bool SetMessageFilter(HWND window, MessageFilter* filter);
  bool subclassed_ = false;
};

}  // namespace fw
