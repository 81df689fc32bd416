// Answers IsNotVersion52 through its exit code (1 true, 0 false) and prints the version it saw.
#include <windows.h>

#include <cstdio>

#include "sysutil/Version.h"

int main() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  ::GetVersionExW(&version);
  std::printf("%lu.%lu\n", version.dwMajorVersion, version.dwMinorVersion);
  return sysutil::IsNotVersion52() ? 1 : 0;
}
