// Stand-in for the host program. Started with the rescue switch (or anything but "/open") it records
// its command line and exits. With "/open" it runs the page's rescue command itself, as the host
// process does, and records the usage report it was asked to send.
#include <string>

#include "sysutil/RescueTool.h"
#include "tests/sysutil/helpers/HelperCommon.h"

int main() {
  std::wstring commandLine = ::GetCommandLineW();
  if (commandLine.find(L" /open") != std::wstring::npos) {
    std::string report = "opener=1\n";
    sysutil::OpenRescueTool([&](const char* text, int length) {
      report += "upload=" + std::string(text) + "\nlength=" + std::to_string(length) + "\n";
    });
    helper::WriteMarker(report);
    return 0;
  }
  helper::WriteMarker("cmdline=" + helper::ToUtf8(commandLine) + "\n");
  return 0;
}
