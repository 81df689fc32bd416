#pragma once
// The plug-ins the user has trusted (the detection engine's trust list), with name, description,
// company and the time of trusting; the ticked ones lose their trust on "取消信任". Each plug-in
// whose trust is removed goes back to the page at once (message 4026), and the page reads the
// number afterwards. "关闭" ends the dialog with 1, Escape with 2.
#include <unordered_map>
#include <vector>

#include "dialogs/DialogMessages.h"
#include "dialogs/SwallowedKeys.h"
#include "engine/PluginItem.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "lists/ListCtrlEx.h"
#include "uikit/UIConfig.h"

namespace dialogs {

// Orders trusted records by their time text, ascending, comparing ordinally after folding A-Z to
// a-z (so "2010.10.5" comes before "2010.9.30").
bool TrustTimeLess(const PluginItem& a, const PluginItem& b);

class CDlgPluginTrusted : public fw::CDialog {
 public:
  explicit CDlgPluginTrusted(const UIConfig& config, HWND parent = nullptr);

  // The window that receives each plug-in whose trust was removed.
  void SetNotifyWindow(HWND window) { notify_ = window; }
  // The window the dialog opens centred over (the page); without one, its owner.
  void CentreOver(HWND window) { centreOver_ = window; }
  // The page's trust list, just refilled from the engine: sorted here by trust time, and shrunk
  // while the dialog removes trusts. It must outlive the dialog.
  void SetTrustedList(std::vector<PluginItem>& trusted);
  // The records of the page's last scan; only searched. It must outlive the dialog.
  void SetScanList(const std::vector<PluginItem>& scanned) { scanned_ = &scanned; }

  using CDialog::DoModal;
  INT_PTR DoModal() { return CDialog::DoModal(parent_); }

  // Plug-ins handed back to the page.
  int UntrustedCount() const { return untrusted_; }

 protected:
  void BindControls() override;
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnSize(UINT type, int cx, int cy) override;
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  void OnDestroy() override;

 private:
  void InsertColumns();
  void FillList();
  void ShowCount();
  void FitLastColumn();
  void RemoveTrustOfTickedRows();
  void RemoveTrustOfRow(int row);
  void OnCheckChanged(bool checked);
  bool AnyRowTicked() const;
  IAntiPluginSafeEntry* SafeEntryOfRow(int row) const;
  PluginItem TakeTrustedRecord(IAntiPluginSafeEntry* safeEntry);
  const PluginItem* FindScanned(const PluginItem& record) const;

  const UIConfig& config_;
  HWND parent_;
  fw::CStatic title_;
  CListCtrlEx list_;
  fw::CButton close_;
  fw::CButton untrust_;
  std::vector<PluginItem>* trusted_ = nullptr;
  const std::vector<PluginItem>* scanned_ = nullptr;
  HWND notify_ = nullptr;
  HWND centreOver_ = nullptr;
  int untrusted_ = 0;
  // The trust each row stands for, by the row's key (its item data).
  std::unordered_map<int, IAntiPluginSafeEntry*> safeEntries_;
  SwallowedKeys keys_;
};

}  // namespace dialogs
