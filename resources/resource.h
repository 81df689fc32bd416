#pragma once
// Numbers of the page module's resources: dialog templates and their controls, the plug-in menu,
// bitmaps, the start-button picture and the string table. The localised resource module
// (lang\<language>\Brambix.dll) carries the same numbers, so code loads every resource by these
// names from whichever module is the current resource module.

// ---- Dialog templates
#define IDD_PAGE 2001     // the page itself, a child dialog
#define IDD_TRUSTED 2002  // trusted plug-ins
#define IDD_DETAIL 2007   // files and registry entries of one plug-in
#define IDD_VOTE 2017     // vote and review browser
#define IDD_CONFIRM 2023  // confirmation asked by the engine during a clean

// ---- Controls of IDD_PAGE
#define IDC_PAGE_TITLE 2001
#define IDC_PAGE_PROGRESS 2002
#define IDC_PAGE_LIST 2003
#define IDC_PAGE_CLEAN 2005
#define IDC_PAGE_TRUST 2006
#define IDC_PAGE_SCAN 2007
#define IDC_PAGE_CANCEL 2008
#define IDC_PAGE_TRUSTED_LINK 2012
#define IDC_PAGE_CHECK_RECOMMENDED 2013
#define IDC_PAGE_RESCUE_LINK 2014
#define IDC_PAGE_REPORT_LINK 2015
#define IDC_PAGE_STATUS_PICTURE 2030
#define IDC_PAGE_START 2073
#define IDC_PAGE_TIP 2074

// ---- Controls of IDD_TRUSTED
#define IDC_TRUSTED_LIST 2003
#define IDC_TRUSTED_TITLE 2009
#define IDC_TRUSTED_UNTRUST 2011
#define IDC_TRUSTED_CLOSE 2012

// ---- Controls of IDD_DETAIL
#define IDC_DETAIL_CLOSE 2012
#define IDC_DETAIL_HEADING 2016
#define IDC_DETAIL_TREE 2026
#define IDC_DETAIL_COPY 2027

// ---- Controls of IDD_VOTE
#define IDC_VOTE_NOTICE 2068

// ---- Controls of IDD_CONFIRM (the two buttons end the dialog with their numbers)
#define IDC_CONFIRM_REPAIR 1
#define IDC_CONFIRM_TRUST 50
#define IDC_CONFIRM_TEXT 2069
#define IDC_CONFIRM_LINK 2070

// ---- Context menu of a plug-in row (first pop-up of IDR_PLUGIN_MENU)
#define IDR_PLUGIN_MENU 2020
#define ID_PLUGIN_SEE_DETAIL 32771
#define ID_PLUGIN_SEARCH 32772
#define ID_PLUGIN_CLEAN 32773
#define ID_PLUGIN_TRUST 32774
#define ID_PLUGIN_SEE_REVIEWS 32775

// ---- Bitmaps
#define IDB_PLUS_BOX 500
#define IDB_MINUS_BOX 501
#define IDB_CHECK_EMPTY 2005    // 13x13, white is transparent
#define IDB_CHECK_TICKED 2006   // 13x13, white is transparent
#define IDB_WELCOME_EMBLEM 2033 // drawn left of the title in the welcome view
// The status picture of IDD_PAGE names its bitmap by the string "IDB_BITMAP_WARING" (a named
// resource, so it has no number here; see kStatusBitmapName).

// ---- Start button picture: resource type "PNG", 585x60, states normal, hover, pressed of 195x60
#define IDR_START_BUTTON_PNG 2030
#define START_BUTTON_STATES 3
#define START_BUTTON_STATE_WIDTH 195

// ---- String table
#define IDS_CLEAN_NOW 6                  // "立即清理"
#define IDS_TRUST_PLUGIN 7               // "信任插件"
#define IDS_SCAN 8                       // "扫描"
#define IDS_TRUSTED_LINK_COUNTED 9       // "已信任插件(%d)"
#define IDS_TRUSTED_LINK 12              // "已信任插件"
#define IDS_TRUSTED_TITLE 16             // %d: number of trusted plug-ins
#define IDS_RESCAN 17                    // "重新扫描"
#define IDS_DETAIL_FILES_ROOT 21         // %d directories, %d files
#define IDS_DETAIL_REGISTRY_ROOT 22      // %d registry entries
#define IDS_DETAIL_HEADING 23            // %s: plug-in name
#define IDS_CANCEL 25                    // "取消"
#define IDS_WELCOME_TITLE 44
#define IDS_WELCOME_TIP 45
#define IDS_TRUST_TIME_COLUMN 50         // "添加时间"
#define IDS_REPORT_ADDRESS 51            // malware report page; holds %XX escapes: not a format
#define IDS_OK 52                        // "确定"
#define IDS_NOT_ADMIN_NOTICE 53          // carries the kit's inline marks
#define IDS_CONFIRM_KEEP_PLUGIN 54
#define IDS_TRUST_ACTION 55              // "信任"
#define IDS_SHOW_ALL 56                  // "显示全部"
#define IDS_SCORE 40001                  // %2.1f
#define IDS_SCORE_VOTE 40002             // %2.1f
#define IDS_GROUP_CLEANABLE 40006        // %d
#define IDS_CATEGORY_OTHERS 40007
#define IDS_KEEP_CANCEL 40009            // "取消"
#define IDS_GROUP_KEEP 40010             // %d
#define IDS_GROUP_BAD 40011              // %d
#define IDS_VOTE_CAPTION 40014           // %s: plug-in title
#define IDS_PLUGIN_CLEAN_CAPTION 40015   // "插件清理"
#define IDS_NO_VOTES 40017               // "暂无投票"
#define IDS_LOG_OTHER_PLUGIN 40018       // %s %s, ends in CR LF
#define IDS_LOG_BAD_PLUGIN 40019         // %s %s, ends in CR LF
#define IDS_ASK_CLOSE_BROWSER 40020
#define IDS_ASK_RESTART_SHELL_AND_BROWSER 40021
#define IDS_ASK_RESTART_SHELL 40022
#define IDS_DETAIL_TYPE_LABEL 40024      // "类型："
#define IDS_CATEGORY_ACTIVEX 40025
#define IDS_CATEGORY_COM_REGISTRY 40026
#define IDS_CATEGORY_IE_MENU_EXTENSIONS 40027
#define IDS_CATEGORY_IE_URL_SEARCH_HOOKS 40028
#define IDS_CATEGORY_IE_TOOLBAR 40029
#define IDS_CATEGORY_IE_EXTENSIONS 40030
#define IDS_CATEGORY_IE_FAVORITES 40031
#define IDS_CATEGORY_IE_ADVANCED_OPTIONS 40032
#define IDS_CATEGORY_AUTO_RUN 40033
#define IDS_CATEGORY_APP_CONFIG_FILE 40034
#define IDS_CATEGORY_START_MENU_ITEM 40035
#define IDS_CATEGORY_BHO 40036
#define IDS_CATEGORY_PROGRAM_REGISTRY 40037
#define IDS_CATEGORY_APP_SETUP_INFO 40038
#define IDS_DETAIL_PATH_LABEL 40040      // "路径："
#define IDS_GROUP_CLEANABLE_DESC 40041
#define IDS_ACTION_COLUMN 40042          // "操作"
#define IDS_CONTINUE_REPAIR 40043        // "继续修复"

#if defined(__cplusplus) && !defined(RC_INVOKED)
// Name of the status picture's bitmap in IDD_PAGE (a named, not a numbered, resource).
inline constexpr wchar_t kStatusBitmapName[] = L"IDB_BITMAP_WARING";
// Resource type of IDR_START_BUTTON_PNG.
inline constexpr wchar_t kPngResourceType[] = L"PNG";
#endif
