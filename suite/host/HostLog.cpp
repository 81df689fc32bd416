/*
 * Keeps only the path that Open receives, so each Write opens and closes the file anew.
 */
#include "suite/host/HostLog.h"

#include <windows.h>

#include "suite/common/StandIn.h"

namespace {

std::wstring g_path;

}  // namespace

void HostLog::Open(const std::wstring& path) { g_path = path; }

void HostLog::Write(const std::wstring& line) {
  if (g_path.empty()) return;
  standin::AppendLine(g_path, line);
}
