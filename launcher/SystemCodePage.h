#pragma once
// Text in the system code page, the encoding the companion script reads the settings file in.
#include <string>

namespace unlatcher {

// The code page bytes of `text`, only when they stand for exactly `text`: a character the code page
// lacks would otherwise become "?" or a look-alike, and the script would act on another file.
bool ToSystemCodePageExactly(const std::wstring& text, std::string* bytes);

}  // namespace unlatcher
