#pragma once
// Commands that the host's main window (class "TessalyMainFrame") accepts as WM_COMMAND: its menu
// items, which a test or a script can also send from outside the process.
constexpr int kHostCmdStartScan = 40001;      // click the page's start button (control 2073)
constexpr int kHostCmdExamineStart = 40002;   // the suite's examination starts ("ExaminScanPluginStart", 4029)
constexpr int kHostCmdExamineFinish = 40003;  // ... and ends ("ExaminScanPluginFinish", 4030)
constexpr int kHostCmdApplySkin = 40004;      // the page's ApplySkin
constexpr int kHostCmdExit = 40005;           // close the window as the user would (asks QueryClose)
constexpr int kHostCmdRestore = 40010;        // open the restore window (Restore.exe beside the host)
constexpr int kHostCmdLanguageChs = 40020;    // interface language from the next start: Simplified Chinese
constexpr int kHostCmdLanguageEnu = 40021;    // ... English

constexpr wchar_t kHostWindowClass[] = L"TessalyMainFrame";
// The small window of the rescue tool, shown instead of the main window by "/FunName=Mendra".
constexpr wchar_t kRescueWindowClass[] = L"TessalyRescue";
