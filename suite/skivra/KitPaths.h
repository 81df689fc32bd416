#pragma once
// Where the kit finds things: its own folder, and the configuration folder that relative picture
// paths are relative to. The configuration file "Brambix.xml" lives in "lang\config" below the suite
// folder, which is the kit's own folder; the kit resolves relative paths against that folder itself
// instead of asking anyone where the file is.
#include <windows.h>

#include <string>

namespace skivra {

void SetKitModule(HMODULE module);
HMODULE KitModule();
std::wstring KitFolder();
std::wstring ConfigFolder();
// An absolute path is returned as it is; a relative one is taken relative to the configuration folder.
std::wstring ResolveConfigPath(const wchar_t* path);
// The full form of a path ("." and ".." resolved); relative paths are relative to base.
std::wstring FullPath(const std::wstring& base, const std::wstring& path);
bool IsRelative(const std::wstring& path);

}  // namespace skivra
