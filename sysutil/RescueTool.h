#pragma once
// The page's rescue-tool command: the host program is started again with the switch that makes it
// run the suite's system-rescue tool.
#include <functional>

namespace sysutil {

// Sends one usage report (narrow text and its length in bytes); the page passes its engine
// adapter's log upload.
using UsageUpload = std::function<void(const char* text, int length)>;
// Yes when the file at the path may be started.
using IntegrityCheck = std::function<bool(const wchar_t* path)>;

// Reports the use, then starts the host executable with the rescue switch when the suite's
// integrity check accepts it.
void OpenRescueTool(const UsageUpload& upload);

// The same steps for a given executable and check; true when the executable was started.
bool StartRescueTool(const UsageUpload& upload, const wchar_t* hostExecutable,
                     const IntegrityCheck& isIntact);

}  // namespace sysutil
