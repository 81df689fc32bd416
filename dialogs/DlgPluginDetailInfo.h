#pragma once
// The files and registry entries that the detection engine attributes to one plug-in: a tree with a
// file root and a registry root under shell icons, and a copy of the same as plain text. Reads only
// file attributes and icons; changes nothing. "关闭" ends it with 1, Escape with 2.
#include <string>
#include <vector>

#include "dialogs/SwallowedKeys.h"
#include "dialogs/SysFileTreeCtrl.h"
#include "engine/PluginItem.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "uikit/UIConfig.h"

namespace dialogs {

class CDlgPluginDetailInfo : public fw::CDialog {
 public:
  explicit CDlgPluginDetailInfo(const UIConfig& config, HWND parent = nullptr);

  // Takes the plug-in's title and its engine lists "Files" and "Registries" (empty without entry).
  void SetPlugin(const PluginItem& plugin);
  // The window the dialog opens centred over (the page); without one, its owner.
  void CentreOver(HWND window) { centreOver_ = window; }

  using CDialog::DoModal;
  INT_PTR DoModal() { return CDialog::DoModal(parent_); }

  const std::wstring& PluginName() const { return name_; }
  const std::vector<std::wstring>& FileEntries() const { return files_; }
  const std::vector<std::wstring>& RegistryEntries() const { return registries_; }

  // The clipboard text: a heading line per root, the trimmed entries, "\n" line ends.
  std::wstring BuildCopyText() const;
  // Places the text on the clipboard as Unicode text and says so in the kit's message box.
  void CopyToClipboard();

 protected:
  void BindControls() override;
  bool OnInitDialog() override;
  bool OnCommand(int id, int code, HWND control) override;
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  void OnDestroy() override;

 private:
  void ShowHeading();
  void FillTree();
  void ApplyKitLook();
  bool PlaceOnClipboard(const std::wstring& text) const;

  const UIConfig& config_;
  HWND parent_;
  HWND centreOver_ = nullptr;
  std::wstring name_ = L"unknown";
  std::vector<std::wstring> files_;
  std::vector<std::wstring> registries_;
  CSysFileTreeCtrl tree_;
  fw::CStatic heading_;
  fw::CButton copy_;
  fw::CButton close_;
  SwallowedKeys keys_;
};

}  // namespace dialogs
