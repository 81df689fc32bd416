#include "suite/host/StatusBar.h"

#include <commctrl.h>

namespace {

constexpr int kPageWidth = 130;
constexpr int kLanguageWidth = 300;

}  // namespace

void StatusBar::Create(HWND parent) {
  bar_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  // Its parts exist from the start, so that they can take texts before the first resize.
  Layout();
}

int StatusBar::Layout() {
  if (!bar_) return 0;
  SendMessageW(bar_, WM_SIZE, 0, 0);
  RECT client{}, bar{};
  GetClientRect(GetParent(bar_), &client);
  GetWindowRect(bar_, &bar);
  // The folder takes what the two fixed parts leave.
  int edges[kPartCount] = {kPageWidth, client.right - kLanguageWidth, -1};
  if (edges[1] < edges[0]) edges[1] = edges[0];
  SendMessageW(bar_, SB_SETPARTS, kPartCount, reinterpret_cast<LPARAM>(edges));
  return bar.bottom - bar.top;
}

void StatusBar::Set(Part part, const std::wstring& text) {
  if (bar_) SendMessageW(bar_, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(text.c_str()));
}
