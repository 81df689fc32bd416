// The page's side of a clean job: every callback's work is handed to the page's thread.
#include "dialog/DlgBrambix.h"
#include "dialogs/ConfirmDlg.h"
#include "engine/EngineProperty.h"
#include "services/SuiteServices.h"

namespace page {

void CDlgBrambix::OnProgress(const CleanProgress* progress) {
  RunOnPageThread([&] { UpdateStatus(kStatusCleanProgress, progress); });
}

void CDlgBrambix::OnResult(const CleanResult* result) {
  if (!result) return;
  RunOnPageThread([&] {
    switch (result->status) {
      case kCleanDone:
        ++clean_.succeeded;
        break;
      case kCleanFailed:
        ++clean_.failed;
        break;
      case kCleanDoneRestart:
        clean_.restartNeeded = 1;
        ++clean_.succeeded;
        break;
      default:
        break;
    }
    ++clean_.processed;
    if (result->status == kCleanDone || result->status == kCleanDoneRestart) list_.DeleteEntryRow(result->entry);
  });
}

void CDlgBrambix::OnFinished(const CleanSummary* summary, int batch) {
  RunOnPageThread([&] {
    RestartShellIfClosed();
    jobEndShown_ = true;
    UpdateStatus(kStatusCleanFinished);
    bool accepted = false;
    if (summary && summary->restartNeeded) {
      if (services::KitMessageBox(Hwnd(), Text(L"PromptRestart"), WinCaption(L"MainDefault"), 1) == 1) {
        if (ICommonService* service = services::CommonService()) {
          service->RestartComputer();
          accepted = true;
        }
      }
    }
    if (batch) adapter_.NotifyRestart(accepted);
  });
}

void CDlgBrambix::OnTrusted(const CleanResult* result) {
  if (!result || !result->entry) return;
  RunOnPageThread([&] { trusted_.push_back(PluginItem::FromEntry(result->entry)); });
}

int CDlgBrambix::Confirm(IAntiPluginEntry* entry) {
  if (!entry) return kConfirmNotAsked;
  auto asked = engine::ReadProperty(entry, L"IsConfirm");
  if (!asked || ::lstrcmpiW(asked->c_str(), L"true") != 0) return kConfirmNotAsked;
  // A plug-in that asks for confirmation is never cleaned unasked: without the page to ask, skip it.
  int answer = kConfirmSkip;
  RunOnPageThread([&] {
    answer = AskConfirmation(entry);
    // Stopped while the question was up (the host's examination, the page closed): nothing more
    // of this job is done, whatever the answer.
    if (JobStopped()) {
      answer = kConfirmSkip;
      return;
    }
    LayoutTitleArea();
  });
  return answer;
}

int CDlgBrambix::AskConfirmation(IAntiPluginEntry* entry) {
  dialogs::CConfirmDlg dialog(Hwnd());
  dialog.SetTexts(engine::ReadPropertyOrEmpty(entry, L"PluginConfirmText"),
                  engine::ReadPropertyOrEmpty(entry, L"PluginConfirmLinkCaption"),
                  engine::ReadPropertyOrEmpty(entry, L"PluginConfirmLinkPath"));
  const INT_PTR answer = dialog.Show();
  // Only a repair or trust answer lets the item go on; a dialog that could not be shown (-1) asked
  // nothing, and must not read as "no confirmation wanted".
  return answer == kConfirmRepair || answer == kConfirmTrust ? static_cast<int>(answer) : kConfirmSkip;
}

void CDlgBrambix::OnTrustedDone(IAntiPluginEntry* entry) {
  if (!entry) return;
  RunOnPageThread([&] { list_.DeleteEntryRow(entry); });
}

}  // namespace page
