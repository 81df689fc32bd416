// Stand-in for the host program: records the command line it was started with and exits.
#include "tests/sysutil/helpers/HelperCommon.h"

int main() {
  helper::WriteMarker("cmdline=" + helper::ToUtf8(::GetCommandLineW()) + "\n");
  return 0;
}
