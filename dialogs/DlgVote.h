#pragma once
// The vote and review page of one plug-in in an embedded browser, or, without a network, a notice
// in its place. The page builds it, gives it the caption, the address format and the record, and
// shows it modally.
#include <string>

#include "dialogs/IEWndAx.h"
#include "dialogs/SwallowedKeys.h"
#include "engine/PluginItem.h"
#include "framework/Dialog.h"
#include "uikit/UIConfig.h"

namespace dialogs {

class CDlgVote : public fw::CDialog {
 public:
  explicit CDlgVote(const UIConfig& config);

  // The window caption when there is no plug-in to name in it.
  void SetCaption(const std::wstring& caption) { caption_ = caption; }
  // The vote page address format, with one "%s" for the encoded title.
  void SetUrlFormat(const std::wstring& format) { format_ = format; }
  // The plug-in voted on; the caller keeps the record alive while the dialog runs.
  void SetPlugin(const PluginItem* plugin) { plugin_ = plugin; }
  // The window the dialog opens centred over (the page).
  void CentreOver(HWND window) { centreOver_ = window; }

  bool IsBrowserCreated() const { return browserCreated_; }
  const CIEWndAx& BrowserHost() const { return browser_; }
  CIEWndAx& BrowserHost() { return browser_; }
  HWND Notice() const { return GetDlgItem(kIdNotice); }
  // The address the dialog navigates to; empty when it would not navigate.
  std::wstring VoteAddress() const;

  static constexpr int kIdDialog = 2017;
  static constexpr int kIdNotice = 2068;

 protected:
  bool OnInitDialog() override;
  void OnDestroy() override;

 private:
  void ApplyCaption();
  void CreateBrowser();
  void NavigateToVotePage();
  void ShowOfflineNotice();
  RECT BrowserArea() const;

  const UIConfig& config_;
  const PluginItem* plugin_ = nullptr;
  std::wstring format_;
  std::wstring caption_;
  HWND centreOver_ = nullptr;
  CIEWndAx browser_;
  bool browserCreated_ = false;
  SwallowedKeys keys_;
};

}  // namespace dialogs
