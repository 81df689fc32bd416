#pragma once
// What the trusted dialog tests use: engine trust objects whose Untrust the test controls, the
// page window that records what the dialog hands back, and the list's rows as they stand.
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "contracts/Sorvane.h"
#include "engine/PluginItem.h"
#include "framework/Controls.h"

namespace dialogtest {

// One trust at the engine. Reference counting is not modelled (tests own the objects).
class FakeSafeEntry : public IAntiPluginSafeEntry {
 public:
  bool refuse = false;
  int untrustCalls = 0;

  int CONTRACT_CALL Release() override { return 1; }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL GetProperty(const wchar_t*, wchar_t*, int) override { return 0; }
  int CONTRACT_CALL GetTime(SYSTEMTIME*) override { return 0; }
  int CONTRACT_CALL Untrust() override {
    ++untrustCalls;
    return refuse ? 0 : 1;
  }
};

// The page window: keeps a copy of every record it receives with message 4026.
class PageRecorder {
 public:
  PageRecorder() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &PageRecorder::WindowProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TrustedTestPage";
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~PageRecorder() { Destroy(); }
  PageRecorder(const PageRecorder&) = delete;
  PageRecorder& operator=(const PageRecorder&) = delete;

  HWND Hwnd() const { return window_; }
  void Destroy() {
    if (window_) ::DestroyWindow(window_);
  }
  std::vector<PluginItem> received;
  std::vector<WPARAM> wParams;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<PageRecorder*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == 4026 && self) {
      self->received.push_back(*reinterpret_cast<const PluginItem*>(l));
      self->wParams.push_back(w);
      return 1;
    }
    if (message == WM_NCDESTROY && self) self->window_ = nullptr;
    return ::DefWindowProcW(window, message, w, l);
  }
  HWND window_ = nullptr;
};

struct ListRow {
  std::wstring cells[4];
  bool checked = false;
};

// The rows of the dialog's list (call on the dialog's thread).
inline std::vector<ListRow> RowsOf(HWND list) {
  fw::CListCtrl view;
  view.Attach(list);
  std::vector<ListRow> rows(static_cast<size_t>(view.GetItemCount()));
  for (size_t i = 0; i < rows.size(); ++i) {
    for (int c = 0; c < 4; ++c) rows[i].cells[c] = view.GetItemText(static_cast<int>(i), c);
    rows[i].checked = view.GetCheck(static_cast<int>(i));
  }
  return rows;
}

inline std::vector<std::wstring> TitlesOf(const std::vector<ListRow>& rows) {
  std::vector<std::wstring> out;
  for (const ListRow& r : rows) out.push_back(r.cells[0]);
  return out;
}

inline std::vector<std::wstring> TitlesOf(const std::vector<PluginItem>& records) {
  std::vector<std::wstring> out;
  for (const PluginItem& r : records) out.push_back(r.title);
  return out;
}

}  // namespace dialogtest
