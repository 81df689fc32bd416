#pragma once
// The suite's module integrity check and the guarded load of sibling modules built on it.
#include <windows.h>

namespace integrity {

// Yes only when `path` names a regular file whose SHA-256 digest is listed for that file in the
// suite's manifest beside the host executable.
bool IsModuleIntact(const wchar_t* path);

// Loads a sibling module only after the integrity check said yes for it; null otherwise (the caller
// then treats the module as missing).
HMODULE LoadSiblingModule(const wchar_t* path);

// Maps a resource module (no code of it runs) only after the integrity check said yes for it; null
// otherwise.
HMODULE LoadCheckedResourceModule(const wchar_t* path);

// Tests only: called with the file's full path after the check said yes and before the load (null:
// no call).
void SetAfterCheckHookForTesting(void (*hook)(const wchar_t* path));

}  // namespace integrity
