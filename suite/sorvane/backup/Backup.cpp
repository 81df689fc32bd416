// The backup folder, the list of its backups and the restore. A restore checks the whole backup before
// it touches anything, and compares the live data with it first, so that a second restore changes
// nothing.
#include "suite/sorvane/machine/Backup.h"

#include <algorithm>

#include "suite/common/StandIn.h"
#include "suite/sorvane/backup/Store.h"

namespace sorvane::machine {
namespace {

// Stops at the first entry that differs from the live data. A backup without entries counts as in
// place.
bool AllInPlace(const BackupContents& contents) {
  for (const auto& item : contents.registry)
    if (!ItemInPlace(item)) return false;
  for (const auto& file : contents.files)
    if (!FileInPlace(file)) return false;
  return true;
}

bool IsFolder(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  // The error value has all bits set, the directory bit among them, so it must be ruled out first.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Search handles are closed with FindClose, not CloseHandle; copying is off so that a handle is
// not closed twice.
class FindOwner {
 public:
  explicit FindOwner(HANDLE h) : h_(h) {}
  ~FindOwner() {
    if (h_ != INVALID_HANDLE_VALUE) FindClose(h_);
  }
  FindOwner(const FindOwner&) = delete;
  FindOwner& operator=(const FindOwner&) = delete;
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

std::vector<std::wstring> BackupIds(const std::wstring& backupFolder) {
  std::vector<std::wstring> ids;
  WIN32_FIND_DATAW found{};
  FindOwner find(FindFirstFileW((backupFolder + L"\\*").c_str(), &found));
  // A folder that is missing or cannot be searched gives an empty list, not an error.
  if (!find) return ids;
  do {
    std::wstring name = found.cFileName;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..") ids.push_back(name);
  } while (FindNextFileW(find.get(), &found));
  // The search returns names in an order that depends on the file system; sorting makes the list
  // stable.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void Say(std::wstring* message, const std::wstring& text) {
  if (message) *message = text;
}

}  // namespace

std::wstring BackupFolder() {
  wchar_t value[MAX_PATH] = {};
  DWORD n = GetEnvironmentVariableW(L"SORVANE_BACKUP", value, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::wstring(value, n);
  HMODULE self = nullptr;
  // Finds the module that contains this function by its address, so the default folder lies beside
  // that module and not beside the host program. The flag for an unchanged count means there is no
  // module reference to give back.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&BackupFolder), &self);
  std::wstring folder = standin::FolderOf(self);
  return folder.empty() ? std::wstring() : folder + L"\\backup";
}

std::vector<BackupInfo> ListBackups(const std::wstring& backupFolder) {
  std::vector<BackupInfo> list;
  for (const auto& id : BackupIds(backupFolder)) {
    BackupContents contents;
    BackupInfo info;
    info.id = id;
    // An unsound backup stays in the list, with the reason in info.problem and whatever of its
    // index was read.
    bool sound = ReadBackup(backupFolder, id, &contents, &info.problem);
    info.time = contents.index.time;
    info.title = contents.index.title;
    info.typeName = contents.index.typeName;
    // The live data is compared only for a sound backup; a damaged one is listed as not restored.
    info.restored = sound && AllInPlace(contents);
    list.push_back(std::move(info));
  }
  return list;
}

RestoreResult RestoreBackup(const std::wstring& backupFolder, const std::wstring& id, std::wstring* message) {
  // The id becomes one part of a path, so separators, a colon and the dot names are refused:
  // "..\x" would lead out of the backup folder.
  if (id.empty() || id.find_first_of(L"\\/:") != std::wstring::npos || id == L"." || id == L".." ||
      !IsFolder(backupFolder + L"\\" + id)) {
    Say(message, L"找不到备份 " + id);
    return RestoreResult::NotFound;
  }
  BackupContents contents;
  std::wstring problem;
  if (!ReadBackup(backupFolder, id, &contents, &problem)) {
    Say(message, L"备份 " + id + L" 已损坏，未作任何更改：" + problem);
    return RestoreResult::Damaged;
  }
  if (AllInPlace(contents)) {
    Say(message, L"备份 " + id + L"（" + contents.index.title + L"）的内容都已在原处，未作任何更改");
    return RestoreResult::AlreadyInPlace;
  }
  // Reports the failure and leaves what was already put back where it is. A repeated restore
  // passes over the entries then found in place and goes on with the others.
  auto failed = [&](const std::wstring& what, unsigned long rc) {
    Say(message, L"恢复备份 " + id + L" 失败：无法写入 " + what + L"（错误 " + std::to_wstring(rc) + L"）");
    return RestoreResult::Failed;
  };
  for (const auto& item : contents.registry) {
    if (ItemInPlace(item)) continue;
    // Entries already in place were skipped above, so only data that differs is written.
    if (LONG rc = PutBack(item); rc != ERROR_SUCCESS) return failed(item.keyPath, static_cast<unsigned long>(rc));
  }
  for (const auto& file : contents.files) {
    if (FileInPlace(file)) continue;
    if (DWORD rc = WriteFileData(file); rc != ERROR_SUCCESS) return failed(file.path, rc);
  }
  Say(message, L"已恢复备份 " + id + L"（" + contents.index.title + L"）");
  return RestoreResult::Restored;
}

}  // namespace sorvane::machine
