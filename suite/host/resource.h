#pragma once
// Numbered texts and menus of the host program; each in Simplified Chinese and in English.
#define IDS_TITLE 1
#define IDS_NO_PAGE 2
#define IDS_MODULE_MISSING 3
#define IDS_EXPORT_MISSING 4
#define IDS_NOT_SUPPORTED 5
#define IDS_CREATE_FAILED 6
#define IDS_RESTORE_MISSING 7
#define IDS_PAGE_LOADED 8
#define IDS_PAGE_NONE 9
#define IDS_MODULE_FOLDER 10
#define IDS_LANGUAGE 11
#define IDS_LANGUAGE_SYSTEM 12
#define IDS_LANGUAGE_CHS 13
#define IDS_LANGUAGE_ENU 14
#define IDS_NEXT_START 15
#define IDS_LANGUAGE_CHANGED 16
#define IDS_LANGUAGE_NOT_SAVED 17
#define IDS_RESCUE_TITLE 18
#define IDS_RESCUE_TEXT 19
#define IDS_RESCUE_CLOSE 20
#define IDM_MAIN 100
#define IDM_EXIT 40005          // kHostCmdExit
#define IDM_START_SCAN 40001    // kHostCmdStartScan
#define IDM_EXAMINE_START 40002 // kHostCmdExamineStart
#define IDM_EXAMINE_FINISH 40003
#define IDM_APPLY_SKIN 40004
#define IDM_RESTORE 40010
#define IDM_LANGUAGE_CHS 40020
#define IDM_LANGUAGE_ENU 40021
