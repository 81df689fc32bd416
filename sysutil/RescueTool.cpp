/*
 * Reports the use first, then launches the host executable with the rescue switch if the check
 * accepts it, so a refused start is still reported.
 */
#include "sysutil/RescueTool.h"

#include <windows.h>
#include <shellapi.h>

namespace sysutil {

namespace {
const char kRescueUsage[] = "/custom.html?utf8=1&type=2";
// The host reads the switch after a blank.
const wchar_t kRescueParameters[] = L" /FunName=Mendra";
}  // namespace

bool StartRescueTool(const UsageUpload& upload, const wchar_t* hostExecutable,
                     const IntegrityCheck& isIntact) {
  if (upload) upload(kRescueUsage, static_cast<int>(sizeof(kRescueUsage) - 1));
  if (!hostExecutable || !*hostExecutable || !isIntact || !isIntact(hostExecutable)) return false;
  HINSTANCE result = ::ShellExecuteW(nullptr, L"open", hostExecutable, kRescueParameters, nullptr,
                                     SW_SHOW);
  // ShellExecuteW returns a number dressed as a handle; values up to 32 are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace sysutil
