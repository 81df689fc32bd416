#pragma once
// Small text and file helpers shared by the stand-in modules of the suite.
#include <windows.h>

#include <string>

namespace standin {

// Owner of a file handle.
class File {
 public:
  explicit File(HANDLE h) : h_(h) {}
  ~File() {
    if (h_ != INVALID_HANDLE_VALUE && h_) ::CloseHandle(h_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE && h_; }

 private:
  HANDLE h_;
};

std::wstring FromUtf8(const std::string& bytes);
std::string ToUtf8(const std::wstring& text);

// Folder of a module's file (no trailing backslash); empty when it cannot be read.
std::wstring FolderOf(HMODULE module);

// A regular file (not a folder) exists at the path.
bool FileExists(const std::wstring& path);

// Copies a whole text into a caller's buffer; a text that does not fit fails (empty buffer).
int CopyOut(const std::wstring& text, wchar_t* buffer, int capacity);

bool WriteAll(HANDLE file, const std::string& bytes);
// Appends one UTF-8 line (CR LF); every write lands at the end, even with other writers.
bool AppendLine(const std::wstring& path, const std::wstring& line);

}  // namespace standin
