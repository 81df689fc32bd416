#pragma once
// The dialog base: modeless child dialogs and modal dialogs from templates of the current resource
// module. Messages reach OnMessage, whose default dispatches the common ones to named handlers
// (OnInitDialog, OnCommand, OnNotify, OnTimer, OnSize, OnPaint, OnShowWindow, OnDestroy).
// Controls are bound to members by number in BindControls, which runs before OnInitDialog.
#include "framework/Window.h"

namespace fw {

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId) : templateId_(templateId) {}
  ~CDialog() override;

  // Modeless: creates the dialog as a child (or owned pop-up) of `parent`; false on failure.
  bool Create(HWND parent);
  // Modal: runs the dialog and returns what EndDialog was given (-1 when it could not be created).
  INT_PTR DoModal(HWND parent = nullptr);
  void EndDialog(INT_PTR result);
  bool IsModal() const { return modal_; }
  // Destroys a modeless dialog's window.
  void DestroyWindow();

  // Modeless dialogs give keyboard messages to IsDialogMessage.
  bool PreTranslateMessage(MSG* message) override;

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;

  // Binds members to the dialog's controls by number (no subclassing).
  virtual void BindControls() {}
  void Bind(CWnd& control, int id) { control.Attach(GetDlgItem(id)); }

  // true: the framework gives the focus to the first control.
  virtual bool OnInitDialog() { return true; }
  // true when handled. The default ends a modal dialog on IDOK (OnOK) and IDCANCEL (OnCancel).
  virtual bool OnCommand(int id, int code, HWND control);
  virtual void OnOK();
  virtual void OnCancel();
  virtual bool OnNotify(NMHDR* header, LRESULT& result) { return false; }
  virtual void OnTimer(UINT_PTR id) {}
  virtual void OnSize(UINT type, int cx, int cy) {}
  // true when painted here.
  virtual bool OnPaint() { return false; }
  virtual void OnShowWindow(bool shown, UINT status) {}
  virtual void OnDestroy() {}

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l);
  INT_PTR Dispatch(UINT message, WPARAM w, LPARAM l);

  UINT templateId_;
  bool modal_ = false;
};

}  // namespace fw
