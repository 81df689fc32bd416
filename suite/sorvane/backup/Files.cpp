/*
 * Copies a plug-in's files into memory, puts them back, removes them now or at the next start, and
 * checks whether one still matches its copy. Reading, writing, removing and scheduling first
 * switch WOW64 redirection off when the x64 flag asks for it, so a 32-bit process reaches the same
 * file on the way out and on the way back. ScheduleRemoval and CancelScheduledRemoval share a list
 * that Windows keeps in the registry, so a cancel also works from a later process.
 */
#include "suite/sorvane/backup/Files.h"

#include <cwctype>
#include <vector>

#include "suite/common/StandIn.h"
#include "suite/sorvane/backup/Registry.h"

namespace sorvane::machine {
namespace {

using standin::File;

constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingRenames[] = L"PendingFileRenameOperations";

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Reads from the handle's current position, so the handle must be freshly opened. An empty file
// skips the loop and succeeds; after a failure bytes may hold a partly filled buffer.
DWORD ReadOpen(HANDLE file, std::string* bytes) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) return GetLastError();
  // A file of exactly 256 MiB (268435456 bytes) still passes. The limit also keeps the DWORD cast
  // in the ReadFile call from cutting the count short.
  if (static_cast<unsigned long long>(size.QuadPart) > kMaxFileBytes) return ERROR_FILE_TOO_LARGE;
  bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
  size_t done = 0;
  while (done < bytes->size()) {
    DWORD read = 0;
    if (!ReadFile(file, bytes->data() + done, static_cast<DWORD>(bytes->size() - done), &read, nullptr))
      return GetLastError();
    // The file became shorter after its size was taken; without this check the loop would not end.
    if (read == 0) return ERROR_HANDLE_EOF;
    done += read;
  }
  return ERROR_SUCCESS;
}

}  // namespace

FsRedirectionOff::FsRedirectionOff(bool wanted) {
  BOOL wow64 = FALSE;
  // off_ becomes true only when the switch worked, so the destructor never reverts a state this
  // object did not change.
  if (wanted && IsWow64Process(GetCurrentProcess(), &wow64) && wow64)
    off_ = Wow64DisableWow64FsRedirection(&old_) != 0;
}

FsRedirectionOff::~FsRedirectionOff() {
  if (off_) Wow64RevertWow64FsRedirection(old_);
}

DWORD ReadFileData(const std::wstring& path, bool x64, FileData* out) {
  FsRedirectionOff redirection(x64);
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) return GetLastError();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_DIRECTORY;
  // Full sharing lets the copy succeed while another program has the file open for reading or
  // writing.
  File file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return GetLastError();
  FileData data;
  data.path = path;
  data.x64 = x64;
  data.attributes = info.dwFileAttributes & kKeptAttributes;
  // The times as they were before this read touched them.
  data.created = info.ftCreationTime;
  data.accessed = info.ftLastAccessTime;
  data.written = info.ftLastWriteTime;
  DWORD rc = ReadOpen(file.get(), &data.bytes);
  // A failed read leaves the caller's FileData as it was.
  if (rc == ERROR_SUCCESS) *out = std::move(data);
  return rc;
}

DWORD WriteFileData(const FileData& file) {
  // Redirection goes off before the folders are made, so that folders and file land in the same
  // view.
  FsRedirectionOff redirection(file.x64);
  size_t slash = file.path.find_last_of(L'\\');
  if (slash != std::wstring::npos && !CreateFolders(file.path.substr(0, slash))) return GetLastError();
  // CREATE_ALWAYS cannot open an existing read-only file for writing, so that attribute is cleared
  // first.
  DWORD present = GetFileAttributesW(file.path.c_str());
  if (present != INVALID_FILE_ATTRIBUTES && (present & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(file.path.c_str(), present & ~FILE_ATTRIBUTE_READONLY);
  {
    File out(CreateFileW(file.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return GetLastError();
    if (!standin::WriteAll(out.get(), file.bytes)) return GetLastError();
    // The times are set after the last write, which would otherwise move the write time that
    // FileInPlace compares.
    if (!SetFileTime(out.get(), &file.created, &file.accessed, &file.written)) return GetLastError();
  }
  // With no kept attributes, FILE_ATTRIBUTE_NORMAL clears the archive bit that a newly written
  // file carries.
  if (!SetFileAttributesW(file.path.c_str(), file.attributes ? file.attributes : FILE_ATTRIBUTE_NORMAL))
    return GetLastError();
  return ERROR_SUCCESS;
}

DWORD RemoveFile(const std::wstring& path, bool x64) {
  FsRedirectionOff redirection(x64);
  DWORD attributes = GetFileAttributesW(path.c_str());
  // A missing file or folder counts as removed, so a removal can be repeated.
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ERROR_SUCCESS : error;
  }
  // A read-only plug-in file is removed all the same; its attributes are in the backup.
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileW(path.c_str())) return ERROR_SUCCESS;
  // The error is taken before the attributes are put back, because that call can overwrite it.
  DWORD error = GetLastError();
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes);
  // A file open without delete sharing, or mapped as a loaded module (denied, not shared), is in use.
  return error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED ? ERROR_SHARING_VIOLATION : error;
}

DWORD ScheduleRemoval(const std::wstring& path, bool x64) {
  FsRedirectionOff redirection(x64);
  return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? ERROR_SUCCESS : GetLastError();
}

// The scheduled operations are pairs of NUL-terminated strings, "\??\<path>" and the target, which is
// empty for a removal.
bool CancelScheduledRemoval(const std::wstring& path) {
  OwnedKey owned;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, owned.put()) !=
      ERROR_SUCCESS)
    return false;
  HKEY key = owned.get();
  DWORD type = 0, size = 0;
  bool done = false;
  if (RegQueryValueExW(key, kPendingRenames, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
    std::wstring all(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, kPendingRenames, nullptr, &type, reinterpret_cast<BYTE*>(all.data()), &size) ==
        ERROR_SUCCESS) {
      all.resize(size / sizeof(wchar_t));
      std::vector<std::wstring> parts;
      // Empty strings are kept, because an empty target marks a removal. A single queued removal
      // of C:\a gives three parts: the path, the empty target and the list's final NUL. The count
      // is odd, so the last part is dropped.
      for (size_t at = 0; at < all.size();) {
        size_t end = all.find(L'\0', at);
        if (end == std::wstring::npos) end = all.size();
        parts.push_back(all.substr(at, end - at));
        at = end + 1;
      }
      while (!parts.empty() && parts.back().empty() && parts.size() % 2) parts.pop_back();
      std::wstring kept, wanted = Lower(L"\\??\\" + path);
      for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // Only the first matching removal goes. A rename of the same path has a target and stays
        // in the list.
        if (!done && parts[i + 1].empty() && Lower(parts[i]) == wanted) {
          done = true;
          continue;
        }
        kept += parts[i] + L'\0' + parts[i + 1] + L'\0';
      }
      if (done) {
        // This NUL ends the list. When it is the only character, no operation is left and the
        // value is deleted.
        kept += L'\0';
        LONG rc = kept.size() <= 1 ? RegDeleteValueW(key, kPendingRenames)
                                   : RegSetValueExW(key, kPendingRenames, 0, REG_MULTI_SZ,
                                                    reinterpret_cast<const BYTE*>(kept.data()),
                                                    static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
        done = rc == ERROR_SUCCESS;
      }
    }
  }
  return done;
}

// Creation and access times are not compared. The live attributes come masked with
// kKeptAttributes, so file.attributes must be masked as well.
bool FileInPlace(const FileData& file) {
  FileData live;
  if (ReadFileData(file.path, file.x64, &live) != ERROR_SUCCESS) return false;
  return live.bytes == file.bytes && live.attributes == file.attributes && SameTime(live.written, file.written);
}

// CREATE_NEW makes this fail when the path already exists, so an earlier file is not overwritten.
bool WriteDurably(const std::wstring& path, const std::string& bytes) {
  File file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH,
                        nullptr));
  return file && standin::WriteAll(file.get(), bytes) && FlushFileBuffers(file.get());
}

bool ReadWhole(const std::wstring& path, std::string* bytes) {
  File file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr));
  return file && ReadOpen(file.get(), bytes) == ERROR_SUCCESS;
}

bool CreateFolders(const std::wstring& folder) {
  DWORD a = GetFileAttributesW(folder.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) {
    if (a & FILE_ATTRIBUTE_DIRECTORY) return true;
    // The attribute query succeeded and set no error, so WriteFileData needs this one to return.
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  size_t slash = folder.find_last_of(L'\\');
  // Parents are made first. In C:\a the slash is at index 2 and the drive root is not tried; in
  // C:\a\b it is at 4, so C:\a is made before C:\a\b.
  if (slash != std::wstring::npos && slash > 2 && !CreateFolders(folder.substr(0, slash))) return false;
  return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace sorvane::machine
