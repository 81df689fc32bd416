#pragma once
// Files the launcher tests prepare and read back: work folders, raw bytes, the settings file's
// value as stored, and the companion script's log.
#include <windows.h>

#include <string>
#include <vector>

namespace unlatcher_test {

inline constexpr wchar_t kSettingsFile[] = L"C:\\xx.ini";
inline constexpr wchar_t kScriptLog[] = L"C:\\xx.log";

// Text in code page 936, as the launcher handles it, and back.
std::string Gbk(const std::wstring& text);
std::wstring FromGbk(const std::string& bytes);

// A fresh folder under the temporary folder, removed with everything in it when the owner goes.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

bool CopyFolder(const std::wstring& from, const std::wstring& to);
void RemoveTree(const std::wstring& path);

// The whole file; a missing file reads as nothing, and `exists` tells the two apart.
std::string ReadBytes(const std::wstring& path, bool* exists = nullptr);
bool WriteBytes(const std::wstring& path, const std::string& bytes);

// The raw bytes after "key=" on the first such line of [section], as they stand in the file (the
// profile functions would trim them). False when there is no such line.
bool RawProfileValue(const std::string& file, const std::string& section, const std::string& key,
                     std::string* value);

// The lines of the script's log, waiting (bounded) until there are at least `count`.
std::vector<std::string> WaitForLogLines(size_t count, DWORD timeoutMs);
std::vector<std::string> LogLines();

}  // namespace unlatcher_test
