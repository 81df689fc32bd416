#pragma once
// A plug-in's files as the backup keeps them: content, attributes and times, read and written through
// the file-system view the footprint names.
#include <windows.h>

#include <string>

namespace sorvane::machine {

// Turns WOW64 file-system redirection off for the life of the object, on this thread, when asked to
// and when there is redirection to turn off (a 32-bit system has none).
class FsRedirectionOff {
 public:
  explicit FsRedirectionOff(bool wanted);
  ~FsRedirectionOff();
  FsRedirectionOff(const FsRedirectionOff&) = delete;
  FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;

 private:
  PVOID old_ = nullptr;
  bool off_ = false;
};

struct FileData {
  std::wstring path;
  bool x64 = false;
  DWORD attributes = 0;
  FILETIME created{}, accessed{}, written{};
  std::string bytes;
};

// The attributes a restore sets and compares; the others belong to the file system.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Largest file the backup copies (plug-in files are far smaller); a larger one stops the clean.
constexpr size_t kMaxFileBytes = 256u << 20;

// ERROR_FILE_NOT_FOUND when there is no such file; ERROR_DIRECTORY when the path names a folder.
DWORD ReadFileData(const std::wstring& path, bool x64, FileData* out);
// Puts the file back with its content, times and attributes, creating its folders when needed.
DWORD WriteFileData(const FileData& file);
// Removes the file; a file that is in use (open without delete sharing, or a loaded module) answers
// ERROR_SHARING_VIOLATION and is left alone.
DWORD RemoveFile(const std::wstring& path, bool x64);
DWORD ScheduleRemoval(const std::wstring& path, bool x64);
// Takes a removal scheduled for the next start back (for a clean that has to roll back).
bool CancelScheduledRemoval(const std::wstring& path);
// The file is there with this content, these attributes and this last write time.
bool FileInPlace(const FileData& file);

// Whole-file helpers for the backup's own files: written through to the disk, read back in full.
bool WriteDurably(const std::wstring& path, const std::string& bytes);
bool ReadWhole(const std::wstring& path, std::string* bytes);
bool CreateFolders(const std::wstring& folder);

}  // namespace sorvane::machine
