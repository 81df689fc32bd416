#pragma once
// Token privileges of this or another process.
#include <windows.h>

namespace sysutil {

// Enables or disables one privilege (e.g. L"SeDebugPrivilege") in the token of a process; true only
// when the token now holds it as asked.
bool EnablePrivilege(DWORD processId, const wchar_t* privilege, bool enable);

// Enables the privileges that ending and restarting the shell needs, in the current process.
void EnableProcessPrivileges();

}  // namespace sysutil
