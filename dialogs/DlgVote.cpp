/*
 * Settles the dialog's state once, while it opens: one network check picks either the browser or
 * the notice, and a later change of connection is not followed. Caption, address format, record
 * and centring window are read at that moment, so they must be set before the dialog is shown.
 * OnDestroy undoes what the opening started.
 */
#include "dialogs/DlgVote.h"

#include "dialogs/DialogLook.h"
#include "dialogs/NetworkState.h"
#include "dialogs/VoteAddress.h"
#include "framework/Text.h"
#include "services/SuiteServices.h"

namespace dialogs {
namespace {

constexpr UINT kTextVoteCaption = 40014;  // "投票-%s"
constexpr int kKitKindNotice = 9;

// The browser leaves the kit's caption bar (26 pixels) and a 2-pixel frame free.
constexpr int kBrowserFrame = 2;
constexpr int kBrowserTop = 26;

}  // namespace

CDlgVote::CDlgVote(const UIConfig& config) : CDialog(kIdDialog), config_(config) {}

bool CDlgVote::OnInitDialog() {
  keys_.Start(Hwnd());
  SkinWithKit(Notice(), kKitKindNotice);
  ApplyCaption();
  ApplyConfiguredSize(Hwnd(), config_, L"PluginVote");
  // Centring depends on the window's size, so it has to follow the configured size.
  dialogs::CentreOver(Hwnd(), centreOver_);
  if (IsNetworkAvailable()) {
    ::ShowWindow(Notice(), SW_HIDE);
    CreateBrowser();
    NavigateToVotePage();
  } else {
    ShowOfflineNotice();
  }
  SkinWithKit(Hwnd(), 0);
  WithKitSettings(Hwnd(), [](IKitSkin* skin) { skin->SetValue(1); });
  return true;
}

void CDlgVote::ApplyCaption() {
  // The record wins over a set caption; with neither, the caption stays untouched.
  if (plugin_)
    SetText(fw::FormatText(kTextVoteCaption, plugin_->title.c_str()));
  else if (!caption_.empty())
    SetText(caption_);
}

// A client area of 600 by 400 gives left 2, top 26, right 598 and bottom 398.
RECT CDlgVote::BrowserArea() const {
  RECT r = ClientRect();
  r.left += kBrowserFrame;
  r.right -= kBrowserFrame;
  r.bottom -= kBrowserFrame;
  r.top += kBrowserTop;
  return r;
}

void CDlgVote::CreateBrowser() {
  if (!browser_.CreateHost(Hwnd(), BrowserArea())) return;
  // Set once the host exists, before the control is tried, so OnDestroy also tears down a host
  // whose control failed.
  browserCreated_ = true;
  browser_.CreateBrowser();
}

std::wstring CDlgVote::VoteAddress() const {
  if (!plugin_) return {};
  return BuildVoteAddress(format_, plugin_->title, static_cast<unsigned>(plugin_->legacyId),
                          services::LanguageName());
}

void CDlgVote::NavigateToVotePage() {
  const std::wstring address = VoteAddress();
  if (address.empty() || !browser_.Browser()) return;
  browser_.Navigate(address);
}

void CDlgVote::ShowOfflineNotice() {
  std::wstring text;
  // Without the configured text the notice keeps the one of the dialog template.
  if (config_.GetText(L"CanNotConnectInternetPrompt", text)) ::SetWindowTextW(Notice(), text.c_str());
  ::ShowWindow(Notice(), SW_SHOW);
}

void CDlgVote::OnDestroy() {
  keys_.Stop();
  if (browserCreated_) {
    browser_.Destroy();
    browserCreated_ = false;
  }
}

}  // namespace dialogs
