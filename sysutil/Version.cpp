/*
 * Compares the system's version with 5.2; a failed query counts as not being 5.2.
 */
#include "sysutil/Version.h"

#include <windows.h>

namespace sysutil {

bool IsNotVersion52() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!::GetVersionExW(&version)) return true;
  return !(version.dwMajorVersion == 5 && version.dwMinorVersion == 2);
}

}  // namespace sysutil
