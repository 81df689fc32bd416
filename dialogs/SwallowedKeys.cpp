#include "dialogs/SwallowedKeys.h"

#include <algorithm>
#include <vector>

#include "framework/Handles.h"

namespace dialogs {
namespace {

struct HookTraits {
  using Type = HHOOK;
  static HHOOK Invalid() { return nullptr; }
  static bool IsValid(HHOOK h) { return h != nullptr; }
  static void Close(HHOOK h) { ::UnhookWindowsHookEx(h); }
};

// One filter hook per thread while any dialog of the thread is under the rule; dialogs nest (a
// dialog may open another one), so the hook serves every dialog registered on the thread.
struct ThreadFilter {
  fw::UniqueHandle<HookTraits> hook;
  std::vector<HWND> dialogs;
};
thread_local ThreadFilter t_filter;

LRESULT CALLBACK FilterProc(int code, WPARAM w, LPARAM l) {
  if (code == MSGF_DIALOGBOX && l) {
    const MSG& message = *reinterpret_cast<const MSG*>(l);
    for (HWND dialog : t_filter.dialogs) {
      if (SwallowedKeys::Swallows(dialog, message)) return 1;
    }
  }
  return ::CallNextHookEx(t_filter.hook.get(), code, w, l);
}

}  // namespace

bool SwallowedKeys::Swallows(HWND dialog, const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.wParam != VK_TAB && message.wParam != VK_RETURN && message.wParam != VK_SPACE) return false;
  return dialog && (message.hwnd == dialog || ::IsChild(dialog, message.hwnd));
}

void SwallowedKeys::Start(HWND dialog) {
  Stop();
  if (!dialog) return;
  if (!t_filter.hook) {
    t_filter.hook.reset(::SetWindowsHookExW(WH_MSGFILTER, &FilterProc, nullptr, ::GetCurrentThreadId()));
    if (!t_filter.hook) return;
  }
  dialog_ = dialog;
  t_filter.dialogs.push_back(dialog);
}

void SwallowedKeys::Stop() {
  if (!dialog_) return;
  auto& dialogs = t_filter.dialogs;
  dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), dialog_), dialogs.end());
  dialog_ = nullptr;
  if (dialogs.empty()) t_filter.hook.reset();
}

}  // namespace dialogs
