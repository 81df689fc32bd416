#pragma once
// Window timers of the page (the template, control, picture and text numbers are in
// resources/resource.h).
#include <windows.h>

namespace page {

constexpr UINT_PTR kEngineStartTimer = 0;  // the lazy engine start
constexpr UINT_PTR kScanWatchTimer = 0x5CA7;
constexpr UINT kScanWatchMilliseconds = 100;
// While a scan adds rows, the list is repainted as a whole at most this often.
constexpr UINT_PTR kListRefreshTimer = 0x5CA8;
constexpr UINT kListRefreshMilliseconds = 100;
// Ends a turn of the page's own queue during a stream of hand-overs from a worker.
constexpr UINT_PTR kHandOverTurnTimer = 0x5CA9;
// While a clean reports its progress, the progress bar is painted at most this often (the pace of
// a scan's progress reports).
constexpr DWORD kProgressPaintMilliseconds = 70;

}  // namespace page
