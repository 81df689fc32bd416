/*
 * Settles which folder the services work in, and reads settings and appends records there.
 * SetModule must run before anything falls back on the module's folder, which is derived from the
 * handle it stores. The state folder is worked out anew on each call.
 */
#include "suite/orvcommon/Settings.h"

#include "suite/orvcommon/Actions.h"

namespace orv {
namespace {

HMODULE g_module = nullptr;

}  // namespace

void SetModule(HMODULE module) { g_module = module; }

std::wstring ModuleFolder() { return standin::FolderOf(g_module); }

std::wstring StateFolder() {
  wchar_t folder[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(L"ORVCOMMON_DIR", folder, MAX_PATH);
  // The call returns 0 for an unset or empty variable and the needed size when the buffer is too
  // short; both cases fall back to the module's folder.
  if (n > 0 && n < MAX_PATH) {
    std::wstring s(folder, n);
    while (!s.empty() && (s.back() == L'\\' || s.back() == L'/')) s.pop_back();
    return s;
  }
  return ModuleFolder();
}

bool ReadSetting(const wchar_t* section, const wchar_t* key, std::wstring* value) {
  std::wstring ini = StateFolder() + L"\\OrvCommon.ini";
  if (!FileExists(ini)) return false;
  // A value that is missing reads back as this marker, which no real setting contains.
  const wchar_t* missing = L"\x1";
  wchar_t text[1024] = {};
  GetPrivateProfileStringW(section, key, missing, text, 1024, ini.c_str());
  // An entry that is present but empty still counts as found.
  if (wcscmp(text, missing) == 0) return false;
  *value = text;
  return true;
}

bool AppendRecord(const wchar_t* fileName, const std::wstring& line) {
  return standin::AppendLine(StateFolder() + L"\\" + fileName, line);
}

// A missing or non-numeric entry counts as 0, so the operation is carried out.
bool IsRecordOnly(const wchar_t* operation) {
  std::wstring value;
  return ReadSetting(L"RecordOnly", operation, &value) && _wtoi(value.c_str()) != 0;
}

}  // namespace orv
