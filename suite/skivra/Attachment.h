#pragma once
// An object the kit attaches to someone else's window: it sees the window's messages first and is
// deleted when the window is destroyed. Attachments are made on the window's own thread, which is
// the only one allowed to replace its procedure.
//
// The kit puts one procedure of its own in front of each window it attaches to and keeps the
// window's attachments in a table of the process, newest first. The table is not kept in window
// properties: under Wine a property read is a round trip to the window server, and a window's
// every message would pay for it.
#include <windows.h>

namespace skivra {

class Attachment {
 public:
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  // The attachment of that id on the window, or null.
  template <typename T>
  static T* Find(HWND window, UINT_PTR id) {
    return static_cast<T*>(FindAttached(window, id));
  }

  // Attaches a new object made by create() unless one of that id is already there; returns the one
  // on the window, or null when the window cannot take attachments.
  template <typename T, typename Create>
  static T* FindOrAttach(HWND window, UINT_PTR id, Create create) {
    if (T* found = Find<T>(window, id)) return found;
    if (!CanAttach(window)) return nullptr;
    T* made = create();
    if (!Add(window, static_cast<Attachment*>(made))) {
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
  // Handles one message; Default passes it on to the next attachment, then the window's procedure.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
  HWND window() const { return window_; }

 private:
  friend class AttachmentChain;
  static Attachment* FindAttached(HWND window, UINT_PTR id);
  static bool CanAttach(HWND window);
  static bool Add(HWND window, Attachment* attachment);

  HWND window_;
  UINT_PTR id_;
};

}  // namespace skivra
