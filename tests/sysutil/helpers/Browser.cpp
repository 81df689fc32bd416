// Stand-in for a browser: owns a top-level "IEFrame" window until it is ended.
#include "tests/sysutil/helpers/HelperCommon.h"

int main() {
  if (!helper::CreateTopLevel(L"IEFrame", L"Browser stand-in")) return 2;
  return helper::RunMessageLoop();
}
