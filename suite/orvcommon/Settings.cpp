#include "suite/orvcommon/Settings.h"

namespace orv {
namespace {

HMODULE g_module = nullptr;

class File {
 public:
  explicit File(HANDLE h) : h_(h) {}
  ~File() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

void SetModule(HMODULE module) { g_module = module; }

std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\'));
}

std::wstring StateFolder() {
  wchar_t folder[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(L"ORVCOMMON_DIR", folder, MAX_PATH);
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
  if (wcscmp(text, missing) == 0) return false;
  *value = text;
  return true;
}

bool AppendRecord(const wchar_t* fileName, const std::wstring& line) {
  std::wstring path = StateFolder() + L"\\" + fileName;
  // FILE_APPEND_DATA alone: every write lands at the end, even with other writers of the same file.
  File file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  std::string bytes = ToUtf8(line) + "\r\n";
  DWORD written = 0;
  return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool FileExists(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int CopyOut(const std::wstring& text, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  if (text.size() >= static_cast<size_t>(capacity)) {
    buffer[0] = 0;
    return 0;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return 1;
}

}  // namespace orv
