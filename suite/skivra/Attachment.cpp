/*
 * Puts one window procedure in front of a window's own and runs each message through a list of
 * attachments, newest first. The first Add for a window swaps the procedure in; an attachment
 * passes a message on through Default, which asks Pass for the next in line and, after the last,
 * reaches the earlier procedure. WM_NCDESTROY takes the chain down and deletes its attachments.
 * One mutex guards the table and is not held while handlers run.
 */
#include "suite/skivra/Attachment.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace skivra {

// The kit's procedure and the attachments of each window it stands in front of.
class AttachmentChain {
 public:
  struct Chain {
    WNDPROC previous = nullptr;
    std::vector<Attachment*> attached;  // newest first
  };

  static AttachmentChain& Of() {
    static AttachmentChain table;
    return table;
  }

  // When several attachments share an id, the newest is returned.
  Attachment* Find(HWND window, UINT_PTR id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = chains_.find(window);
    if (it == chains_.end()) return nullptr;
    for (Attachment* a : it->second.attached)
      if (a->id_ == id) return a;
    return nullptr;
  }

  bool Add(HWND window, Attachment* attachment) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = chains_.find(window);
      if (it != chains_.end()) {
        // The kit's procedure is already in place here. Swapping again would record it as its own
        // predecessor, and passing a message on would never end.
        it->second.attached.insert(it->second.attached.begin(), attachment);
        return true;
      }
    }
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AttachmentChain::Procedure)));
    // Nothing is recorded on failure, so the chain will not delete this attachment.
    if (!previous) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    Chain& chain = chains_[window];
    chain.previous = previous;
    chain.attached.insert(chain.attached.begin(), attachment);
    return true;
  }

  // Passes a message to the attachment after `after` (the first when null), or to the window's own
  // procedure after the last.
  LRESULT Pass(HWND window, const Attachment* after, UINT message, WPARAM wParam, LPARAM lParam) {
    Attachment* next = nullptr;
    WNDPROC previous = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = chains_.find(window);
      if (it == chains_.end()) return DefWindowProcW(window, message, wParam, lParam);
      const auto& attached = it->second.attached;
      size_t i = 0;
      if (after) {
        while (i < attached.size() && attached[i] != after) ++i;
        // Steps past `after`: with [C, B, A] and after = B, i becomes 2 and A is next; after A it
        // is 3, the list's size, and the window's own procedure follows. An `after` that is not
        // listed also ends there.
        ++i;
      }
      if (i < attached.size()) next = attached[i];
      previous = it->second.previous;
    }
    // The lock is released by now because OnMessage may call Default, which takes the same
    // non-recursive mutex.
    if (next) return next->OnMessage(message, wParam, lParam);
    return CallWindowProcW(previous, window, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Attachments do not receive WM_NCDESTROY through OnMessage; their destructors are where they
    // learn of the end.
    if (message != WM_NCDESTROY) return Of().Pass(window, nullptr, message, wParam, lParam);
    // The window ends: its attachments go with it, and the procedure of the window is put back
    // unless another one was put in front of the kit's since.
    Chain chain;
    {
      std::lock_guard<std::mutex> lock(Of().mutex_);
      auto it = Of().chains_.find(window);
      if (it == Of().chains_.end()) return DefWindowProcW(window, message, wParam, lParam);
      chain = std::move(it->second);
      Of().chains_.erase(it);
    }
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&AttachmentChain::Procedure))
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain.previous));
    // The chain has left the table and the lock is free, so a destructor may call Find, which
    // gives null for this window, without a deadlock.
    for (Attachment* a : chain.attached) delete a;
    return CallWindowProcW(chain.previous, window, message, wParam, lParam);
  }

  std::mutex mutex_;
  std::unordered_map<HWND, Chain> chains_;
};

LRESULT Attachment::Default(UINT message, WPARAM wParam, LPARAM lParam) {
  return AttachmentChain::Of().Pass(window_, this, message, wParam, lParam);
}

Attachment* Attachment::FindAttached(HWND window, UINT_PTR id) {
  return window ? AttachmentChain::Of().Find(window, id) : nullptr;
}

bool Attachment::CanAttach(HWND window) {
  // A window's messages are handled on the thread that created it, so attaching from that thread
  // keeps chain changes and message passing in turn. Add does not check this itself.
  return IsWindow(window) && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

bool Attachment::Add(HWND window, Attachment* attachment) { return AttachmentChain::Of().Add(window, attachment); }

}  // namespace skivra
