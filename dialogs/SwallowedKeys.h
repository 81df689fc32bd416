#pragma once
// Tab, Enter and Space never reach a dialog's keyboard handling: they neither move the focus, nor
// press the default button, nor press a focused button. A modal dialog runs its own message loop,
// which does not pass through the framework's pre-translation, so the keys are taken out where that
// loop offers them to message filters (MSGF_DIALOGBOX) before the dialog manager sees them.
#include <windows.h>

namespace dialogs {

class SwallowedKeys {
 public:
  SwallowedKeys() = default;
  ~SwallowedKeys() { Stop(); }
  SwallowedKeys(const SwallowedKeys&) = delete;
  SwallowedKeys& operator=(const SwallowedKeys&) = delete;

  // Applies the rule to `dialog` and its controls until Stop (call it on the dialog's thread, when
  // the dialog window exists; the dialog's destruction is a good place for Stop).
  void Start(HWND dialog);
  void Stop();

  // Whether the rule takes `message` away from `dialog`: a key-down of Tab, Enter or Space aimed at
  // the dialog or at one of its child windows. Other windows of the thread (a message box the
  // dialog opens, for one) keep their keys.
  static bool Swallows(HWND dialog, const MSG& message);

 private:
  HWND dialog_ = nullptr;
};

}  // namespace dialogs
