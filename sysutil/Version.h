#pragma once

namespace sysutil {

// False only on Windows version 5.2 (Server 2003 and 64-bit XP), where the rescue tool does not run.
bool IsNotVersion52();

}  // namespace sysutil
