#pragma once
// "%s\%s" of a folder and a file name, as the engines' files are found.
#include <string>

namespace engine {

// false when the path would not fit the 259 characters the suite's paths are limited to.
bool ModuleFilePath(const wchar_t* folder, const wchar_t* name, std::wstring* out);

}  // namespace engine
