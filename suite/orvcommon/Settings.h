#pragma once
// Where the common services keep their settings and records, and the small file helpers they share.
#include <windows.h>

#include <string>

#include "suite/common/StandIn.h"

namespace orv {

void SetModule(HMODULE module);

// Folder of OrvCommon.dll itself.
std::wstring ModuleFolder();

// Folder of "OrvCommon.ini" and of the records the services write: the folder named by the
// environment variable ORVCOMMON_DIR when it is set, else the module's folder.
std::wstring StateFolder();

// A value of "OrvCommon.ini"; false when the file or the value is missing.
bool ReadSetting(const wchar_t* section, const wchar_t* key, std::wstring* value);

// Appends one line (UTF-8, CR LF) to a record file in the state folder.
bool AppendRecord(const wchar_t* fileName, const std::wstring& line);

using standin::CopyOut;
using standin::FileExists;

}  // namespace orv
