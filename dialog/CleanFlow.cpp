// The clean flow: which plug-ins go into a job, the questions asked before it starts (the suite's
// own browser helper, closing the browser, ending the shell), and handing the job to the adapter.
#include <shlobj.h>

#include "dialog/DlgBrambix.h"
#include "engine/EngineProperty.h"
#include "framework/Text.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "sysutil/Browsers.h"

namespace page {
namespace {

// The suite's own browser helper object: cleaning it asks first.
constexpr int kSuiteBrowserHelperId = 347;

}  // namespace

void CDlgBrambix::ShowNonAdministratorNotice() {
  if (::IsUserAnAdmin()) return;
  KitButton ok = services::MakeKitButton(1, fw::LoadText(IDS_OK));
  services::KitMessageBoxMarked(Hwnd(), fw::LoadText(IDS_NOT_ADMIN_NOTICE),
                                fw::LoadText(IDS_PLUGIN_CLEAN_CAPTION), 1, &ok, 1);
}

void CDlgBrambix::OnCleanButton() {
  ShowNonAdministratorNotice();
  pendingRepaint_ = std::make_unique<CDelayUpdate>(Hwnd());
  StartCleaning({}, 1);
}

void CDlgBrambix::CleanSelectedPlugin() {
  ShowNonAdministratorNotice();
  if (!selected_.entry) return;
  if (selected_.cleanAdvice == kAdviceKeep && CListCtrlEx2::ConfirmKeepPlugin(Hwnd()) != 1) return;
  StartCleaning({selected_.entry}, 0);
}

void CDlgBrambix::StartCleaning(const EntryList& given, int batch) {
  if (JobRunning()) return;
  cleanList_.clear();
  const bool shellClosed = PrepareCleanList(given);
  if (cleanList_.empty()) return;
  UpdateStatus(kStatusCleanStarted);
  clean_ = CleanCounters{};
  clean_.shellClosed = shellClosed ? 1 : 0;
  jobEndShown_ = false;
  if (FAILED(adapter_.StartClean(this, cleanList_, batch))) {
    RestartShellIfClosed();
    UpdateStatus(kStatusCleanFailed);
  }
}

// A job that ends without OnFinished (cancelled, or its worker never started) would otherwise
// leave the shell that the preparation ended down for good.
void CDlgBrambix::RestartShellIfClosed() {
  if (!clean_.shellClosed || !shellRestarter_) return;
  clean_.shellClosed = 0;
  shellRestarter_->RestartShell();
}

bool CDlgBrambix::PrepareCleanList(const EntryList& given) {
  cleanList_.clear();
  bool needsShell = false, needsBrowser = false, refused = false, result = false;
  const bool givenMode = !given.empty();
  const int count = givenMode ? static_cast<int>(given.size()) : list_.GetItemCount();
  for (int i = 0; i < count; ++i) {
    IAntiPluginEntry* e = nullptr;
    if (givenMode) {
      e = given[static_cast<size_t>(i)];
    } else {
      ListRowRecord record;
      if (!list_.GetCheck(i) || !list_.GetRowRecord(i, record)) continue;
      e = record.entry;
    }
    if (!e) continue;
    if (engine::LegacyIdOf(e) == kSuiteBrowserHelperId) {
      std::wstring text = fw::FillFormat(Text(L"PromptKillOrvBHO"), {PluginItem::FromEntry(e).title});
      if (services::KitMessageBox(Hwnd(), text, WinCaption(L"MainDefault"), 1) == 2) {
        refused = true;
        if (!givenMode) list_.SetCheck(i, false);
        continue;
      }
    }
    const unsigned flags = e->Flags();
    if (flags & kFlagShellRestart) needsShell = true;
    if (flags & kFlagBrowserClose) needsBrowser = true;
    cleanList_.push_back(e);
  }
  const bool browserOpen = needsBrowser && sysutil::IsBrowserOpen();
  if (needsShell || browserOpen) {
    const UINT question = !needsShell ? IDS_ASK_CLOSE_BROWSER
                          : browserOpen ? IDS_ASK_RESTART_SHELL_AND_BROWSER
                                        : IDS_ASK_RESTART_SHELL;
    if (services::KitMessageBox(Hwnd(), fw::LoadText(question), WinCaption(L"MainDefault"), 1) == 1) {
      if (needsShell && shellRestarter_) {
        shellRestarter_->KillShell();
        result = true;
      }
      if (browserOpen) sysutil::CloseBrowsers();
    }
  }
  if (cleanList_.empty() && !refused)
    services::KitMessageBox(Hwnd(), Text(L"PleaseSelectCleaningPlugin"), WinCaption(L"MainDefault"), 0);
  return result;
}

}  // namespace page
