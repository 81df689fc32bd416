/*
 * Wraps Win32 file calls for tests that need real paths. TempFolder creates its folder on
 * construction and removes the tree on destruction, and its slash operator builds the paths passed
 * to the other helpers. Both text writers encode first and then go through WriteBytes, which
 * creates missing parent folders. The file helpers report failure by their result, while the
 * folder helpers ignore errors.
 */
#pragma once
// Real files for tests: a private folder under the temporary folder, removed with everything in it
// when the test ends, and helpers that write and read files byte for byte.
#include <windows.h>

#include <string>
#include <vector>

namespace testfiles {

// Empties subfolders before removing them, since RemoveDirectory accepts only an empty folder. A
// folder that does not exist is left at that.
inline void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      // In a do-while loop, continue still evaluates the condition, so the search moves on to the
      // next entry.
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // A link to a folder is not entered, so the files it points to stay. DeleteFile fails on
      // such a link, and RemoveDirectory then removes the link itself.
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        RemoveTree(path);
      else if (!::DeleteFileW(path.c_str()))
        ::RemoveDirectoryW(path.c_str());
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(folder.c_str());
}

// Creates every missing folder of `path`.
inline void MakeFolders(const std::wstring& path) {
  // Starts behind the drive prefix. For C:\a\b, i = 4 creates C:\a and i = 6, the full length,
  // creates C:\a\b. Folders that already exist make the call fail harmlessly.
  for (size_t i = 3; i <= path.size(); ++i)
    if (i == path.size() || path[i] == L'\\') ::CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}

class TempFolder {
 public:
  explicit TempFolder(const wchar_t* tag = L"t") {
    wchar_t base[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, base);
    // Shared by all instances, so two folders with the same tag in one process differ:
    // brambix-t-1234-1, then brambix-t-1234-2.
    static int serial = 0;
    path_ = std::wstring(base) + L"brambix-" + tag + L"-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++serial);
    // An earlier process with the same id may have left this folder behind; the test must start
    // with an empty one.
    RemoveTree(path_);
    MakeFolders(path_);
  }
  ~TempFolder() { RemoveTree(path_); }
  // A copy would remove the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }
  std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }

 private:
  std::wstring path_;
};

// Replaces an existing file, and succeeds only if every byte was written.
inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  size_t cut = path.find_last_of(L'\\');
  if (cut != std::wstring::npos) MakeFolders(path.substr(0, cut));
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
  ::CloseHandle(file);
  return ok;
}

// UTF-16LE with a byte order mark.
inline bool WriteUtf16(const std::wstring& path, const std::wstring& text) {
  // The explicit length keeps the mark at exactly two bytes. The text "A" then gives FF FE 41 00.
  std::string bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return WriteBytes(path, bytes);
}

inline std::string ToUtf8(const std::wstring& text) {
  // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  // The first call only measures. With an explicit length no terminator is counted, so 标题 gives n
  // = 6.
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

inline bool WriteUtf8(const std::wstring& path, const std::wstring& text) { return WriteBytes(path, ToUtf8(text)); }

// If the file cannot be opened, out keeps its old content; otherwise it is replaced.
inline bool ReadBytes(const std::wstring& path, std::string& out) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  out.clear();
  char buffer[4096];
  DWORD n = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
  ::CloseHandle(file);
  return true;
}

// True for folders too, not only for files.
inline bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Names in a folder matching a pattern such as "~xm*".
inline std::vector<std::wstring> List(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = ::FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
  // A missing folder and a pattern without matches both give an empty list.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return names;
}

}  // namespace testfiles
