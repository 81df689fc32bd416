#pragma once
// Numbered texts of the host program.
#define IDS_TITLE 1
#define IDS_NO_PAGE 2
#define IDS_MODULE_MISSING 3
#define IDS_EXPORT_MISSING 4
#define IDS_NOT_SUPPORTED 5
#define IDS_CREATE_FAILED 6
#define IDS_RESTORE_MISSING 7
#define IDM_MAIN 100
#define IDM_RESTORE 40010  // kHostCmdRestore
