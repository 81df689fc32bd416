// Kept apart from the rest of the rescue command: only this file needs the suite's integrity check.
#include <windows.h>

#include "integrity/Integrity.h"
#include "sysutil/RescueTool.h"

namespace sysutil {

void OpenRescueTool(const UsageUpload& upload) {
  wchar_t host[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameW(nullptr, host, MAX_PATH);
  // A cut-off path would name some other file.
  if (length == 0 || length >= MAX_PATH) host[0] = L'\0';
  StartRescueTool(upload, host, &integrity::IsModuleIntact);
}

}  // namespace sysutil
