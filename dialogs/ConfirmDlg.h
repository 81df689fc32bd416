#pragma once
// The question a clean job asks for one plug-in that the detection engine wants confirmed: clean it
// ("修复", result 1) or trust it instead ("设为信任", result 50); Escape and the close box give 2.
#include <string>

#include "framework/Dialog.h"
#include "framework/Handles.h"

namespace dialogs {

class CConfirmDlg : public fw::CDialog {
 public:
  explicit CConfirmDlg(HWND parent);
  void SetTexts(const std::wstring& text, const std::wstring& linkCaption, const std::wstring& linkPath);
  INT_PTR Show() { return DoModal(parent_); }

  // The parameters Notepad gets for the link (the path, unquoted, as stored).
  const std::wstring& LinkPath() const { return linkPath_; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnPaint() override;
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

 private:
  void LayOut();
  void OpenLink() const;

  HWND parent_;
  HICON icon_ = nullptr;  // the dialog has no icon of its own
  std::wstring text_;
  std::wstring linkCaption_;
  std::wstring linkPath_;
  std::wstring caption_;
};

}  // namespace dialogs
