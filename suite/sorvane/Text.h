#pragma once
// Text and file helpers of the stand-in engine.
#include <windows.h>

#include <string>

#include "suite/common/StandIn.h"

namespace sorvane {

using standin::FromUtf8;
using standin::ToUtf8;
std::wstring FromAnsi(const char* text, int length);

// Whole file; false when it cannot be read.
bool ReadFileBytes(const std::wstring& path, std::string* bytes);
// Replaces a file's content through a temporary file, so that a reader never sees half of it.
bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes);
using standin::AppendLine;  // one UTF-8 line (CR LF)

std::wstring Trim(const std::wstring& s);
bool EqualsNoCase(const std::wstring& a, const std::wstring& b);

// Engine texts are short: one that does not fit is cut to capacity - 1 characters. Returns nonzero
// when a buffer was written.
int CopyText(const std::wstring& text, wchar_t* buffer, int capacity);

std::wstring FormatTime(const SYSTEMTIME& t);
bool ParseTime(const std::wstring& text, SYSTEMTIME* t);

}  // namespace sorvane
