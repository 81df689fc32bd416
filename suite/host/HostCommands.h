#pragma once
// Commands that the host's main window (class "TessalyMainFrame") accepts as WM_COMMAND, so that a
// test or a script can drive the hosted page from outside the process.
constexpr int kHostCmdStartScan = 40001;      // click the page's start button (control 2073)
constexpr int kHostCmdExamineStart = 40002;   // the suite's examination starts ("ExaminScanPluginStart", 4029)
constexpr int kHostCmdExamineFinish = 40003;  // ... and ends ("ExaminScanPluginFinish", 4030)
constexpr int kHostCmdRestore = 40010;        // menu: open the restore window (Restore.exe beside the host)

constexpr wchar_t kHostWindowClass[] = L"TessalyMainFrame";
