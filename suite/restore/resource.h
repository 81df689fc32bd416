/*
 * Numbers that tie the dialog, its controls and its texts to the code that loads them.
 */
#pragma once
// Resources of the restore program.
#define IDD_RESTORE 100
#define IDC_BACKUPS 1001
#define IDC_RESTORE 1002
#define IDS_TITLE 1
#define IDS_TIME 2
#define IDS_PLUGIN 3
#define IDS_TYPE 4
#define IDS_STATE 5
#define IDS_RESTORED 6
#define IDS_CAN_RESTORE 7
#define IDS_DAMAGED 8
#define IDS_NONE_SELECTED 9
