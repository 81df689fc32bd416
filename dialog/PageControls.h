#pragma once
// Numbers of the page's template, controls, pictures and texts.
#include <windows.h>

namespace page {

constexpr int kIdPageDialog = 2001;
constexpr int kIdTitle = 2001;
constexpr int kIdProgress = 2002;
constexpr int kIdList = 2003;
constexpr int kIdCleanButton = 2005;
constexpr int kIdTrustButton = 2006;
constexpr int kIdScanButton = 2007;
constexpr int kIdCancel = 2008;
constexpr int kIdTrustedLink = 2012;
constexpr int kIdCheckRecommendedLink = 2013;
constexpr int kIdRescueLink = 2014;
constexpr int kIdReportLink = 2015;
constexpr int kIdStatusPicture = 2030;
constexpr int kIdStartButton = 2073;
constexpr int kIdTip = 2074;

// Window timers of the page (0 is the lazy engine start).
constexpr UINT_PTR kScanWatchTimer = 0x5CA7;
constexpr UINT kScanWatchMilliseconds = 100;

constexpr int kIdStartPicture = 2030;  // "PNG" strip of the start button
constexpr int kIdBannerBitmap = 2033;

constexpr int kTextButtonClean = 6;         // "立即清理"
constexpr int kTextButtonTrust = 7;         // "信任插件"
constexpr int kTextButtonScan = 8;          // "扫描"
constexpr int kTextTrustedCounted = 9;      // "已信任插件(%d)"
constexpr int kTextTrustedPlain = 12;       // "已信任插件"
constexpr int kTextButtonRescan = 17;       // "重新扫描"
constexpr int kTextButtonCancel = 25;       // "取消"
constexpr int kTextWelcomeTitle = 44;
constexpr int kTextWelcomeTip = 45;
constexpr int kTextTrustLink = 55;          // "信任"
constexpr int kTextScore = 40001;           // "%2.1f 分"
constexpr int kTextActionColumn = 40042;    // "操作"

}  // namespace page
