#pragma once
// An object the kit attaches to someone else's window: it subclasses the window under its own id,
// sees its messages first, and is deleted when the window is destroyed. Subclassing works only on the
// window's own thread, so attachments are made there.
#include <windows.h>
#include <commctrl.h>

namespace skivra {

class Attachment {
 public:
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  // The attachment of that id on the window, or null.
  template <typename T>
  static T* Find(HWND window, UINT_PTR id) {
    DWORD_PTR data = 0;
    if (!window || !GetWindowSubclass(window, &Attachment::Procedure, id, &data)) return nullptr;
    return static_cast<T*>(reinterpret_cast<Attachment*>(data));
  }

  // Attaches a new object made by create() unless one of that id is already there; returns the one
  // on the window, or null when the window cannot be subclassed.
  template <typename T, typename Create>
  static T* FindOrAttach(HWND window, UINT_PTR id, Create create) {
    if (T* found = Find<T>(window, id)) return found;
    if (!IsWindow(window)) return nullptr;
    T* made = create();
    if (!SetWindowSubclass(window, &Attachment::Procedure, id, reinterpret_cast<DWORD_PTR>(static_cast<Attachment*>(made)))) {
      delete made;
      return nullptr;
    }
    made->OnAttached();
    return made;
  }

 protected:
  Attachment(HWND window, UINT_PTR id) : window_(window), id_(id) {}
  virtual ~Attachment() = default;

  virtual void OnAttached() {}
  // Handles one message; Default passes it on to the window's own procedure.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(window_, message, wParam, lParam);
  }
  HWND window() const { return window_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR data) {
    auto* self = reinterpret_cast<Attachment*>(data);
    if (message == WM_NCDESTROY) {
      RemoveWindowSubclass(window, &Attachment::Procedure, id);
      delete self;
      return DefSubclassProc(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
  }

  HWND window_;
  UINT_PTR id_;
};

}  // namespace skivra
