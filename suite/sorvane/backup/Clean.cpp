// The clean that can be undone: the footprint's data is read, written to a backup and read back, and
// only then removed; a removal that fails puts back everything removed before it.
#include <cwctype>

#include "suite/sorvane/backup/Clean.h"

#include "suite/sorvane/backup/Store.h"

namespace sorvane::machine {
namespace {

bool IsGone(DWORD rc) { return rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND; }

std::wstring Code(DWORD rc) { return L" (" + std::to_wstring(rc) + L")"; }

// An entry inside a whole key that is already taken is removed and restored with that key.
bool Covered(const std::vector<RegItem>& taken, REGSAM view, const std::wstring& keyPath) {
  for (const auto& item : taken)
    if (item.wholeKey && item.view == view && Within(keyPath, item.keyPath)) return true;
  return false;
}

// What of the footprint is there now. Entries that are absent need neither backup nor removal; any
// other failure to read stops the clean, since that part could not be put back.
bool TakeSnapshot(const Footprint& plugin, BackupContents* out, std::wstring* error) {
  std::vector<RegItem> keys;
  for (const auto& k : plugin.keys) {
    std::wstring rootName = RootName(k.place.root);
    if (rootName.empty() || k.place.path.empty()) {
      *error = L"unknown registry root for " + k.place.path;
      return false;
    }
    std::wstring full = rootName + L"\\" + k.place.path;
    if (Covered(keys, k.place.view, full)) continue;
    RegItem item{k.place.view, true, full, {}, {}};
    LONG rc = ReadKeyTree(k.place.root, k.place.view, k.place.path, &item.sections);
    if (IsGone(rc)) continue;
    if (rc != ERROR_SUCCESS) {
      *error = L"cannot read " + full + Code(rc);
      return false;
    }
    // A key listed after one of its own subkeys takes the subkey's place.
    std::erase_if(keys, [&](const RegItem& taken) { return taken.view == item.view && Within(taken.keyPath, full); });
    keys.push_back(std::move(item));
  }
  std::vector<RegItem> values;
  for (const auto& v : plugin.values) {
    std::wstring rootName = RootName(v.key.root);
    if (rootName.empty() || v.key.path.empty()) {
      *error = L"unknown registry root for " + v.key.path;
      return false;
    }
    std::wstring full = rootName + L"\\" + v.key.path;
    if (Covered(keys, v.key.view, full)) continue;
    bool twice = false;
    for (const auto& taken : values)
      twice = twice || (taken.view == v.key.view && Lower(taken.keyPath) == Lower(full) &&
                        Lower(taken.valueName) == Lower(v.name));
    if (twice) continue;
    RegValueData data;
    LONG rc = ReadValue(v.key.root, v.key.view, v.key.path, v.name, &data);
    if (IsGone(rc)) continue;
    if (rc != ERROR_SUCCESS) {
      *error = L"cannot read " + full + L" value " + v.name + Code(rc);
      return false;
    }
    values.push_back({v.key.view, false, full, v.name, {{full, {data}}}});
  }
  out->registry = std::move(values);
  out->registry.insert(out->registry.end(), keys.begin(), keys.end());
  for (const auto& f : plugin.files) {
    bool twice = false;
    for (const auto& taken : out->files) twice = twice || (taken.x64 == f.x64 && Lower(taken.path) == Lower(f.path));
    if (twice) continue;
    FileData data;
    DWORD rc = ReadFileData(f.path, f.x64, &data);
    if (IsGone(rc)) continue;
    if (rc != ERROR_SUCCESS) {
      *error = L"cannot read " + f.path + Code(rc);
      return false;
    }
    out->files.push_back(std::move(data));
  }
  return true;
}

// Removes the snapshot's entries in order and remembers each one it removed, so that a failure can
// put them back, last first.
class Removal {
 public:
  Removal(const BackupContents& contents, const RemovalSteps& steps) : contents_(contents), steps_(steps) {}

  bool Run(std::wstring* error, bool* restartNeeded) {
    for (const auto& item : contents_.registry) {
      HKEY root = nullptr;
      std::wstring path;
      SplitRootPath(item.keyPath, &root, &path);
      LONG rc = item.wholeKey ? DeleteKeyTree(root, item.view, path) : DeleteValue(root, item.view, path, item.valueName);
      // Even a key that failed half-way may have lost part of its subtree: it is put back as well.
      removedRegistry_.push_back(&item);
      if (rc != ERROR_SUCCESS) {
        *error = L"cannot remove " + item.keyPath + (item.wholeKey ? L"" : L" value " + item.valueName) + Code(rc);
        return false;
      }
    }
    std::vector<const FileData*> inUse;
    for (const auto& file : contents_.files) {
      DWORD rc = steps_.removeFile(file.path, file.x64);
      if (rc == ERROR_SHARING_VIOLATION) {
        inUse.push_back(&file);
        continue;
      }
      if (rc != ERROR_SUCCESS) {
        *error = L"cannot remove " + file.path + Code(rc);
        return false;
      }
      removedFiles_.push_back(&file);
    }
    // Scheduled last: everything that can fail at once has been done.
    for (const FileData* file : inUse) {
      DWORD rc = ScheduleRemoval(file->path, file->x64);
      if (rc != ERROR_SUCCESS) {
        *error = L"cannot remove or schedule the removal of " + file->path + Code(rc);
        return false;
      }
      scheduled_.push_back(file);
    }
    *restartNeeded = !scheduled_.empty();
    return true;
  }

  bool RollBack(std::wstring* error) {
    bool all = true;
    for (auto it = scheduled_.rbegin(); it != scheduled_.rend(); ++it)
      if (!CancelScheduledRemoval((*it)->path)) all = Note(error, L"cannot cancel the scheduled removal of " + (*it)->path);
    for (auto it = removedFiles_.rbegin(); it != removedFiles_.rend(); ++it) {
      DWORD rc = WriteFileData(**it);
      if (rc != ERROR_SUCCESS) all = Note(error, L"cannot put back " + (*it)->path + Code(rc));
    }
    for (auto it = removedRegistry_.rbegin(); it != removedRegistry_.rend(); ++it) {
      LONG rc = PutBack(**it);
      if (rc != ERROR_SUCCESS) all = Note(error, L"cannot put back " + (*it)->keyPath + Code(rc));
    }
    return all;
  }

 private:
  static bool Note(std::wstring* error, const std::wstring& what) {
    *error += L"; " + what;
    return false;
  }

  const BackupContents& contents_;
  const RemovalSteps& steps_;
  std::vector<const RegItem*> removedRegistry_;
  std::vector<const FileData*> removedFiles_;
  std::vector<const FileData*> scheduled_;
};

}  // namespace

CleanOutcome CleanWithBackup(const Footprint& plugin, const std::wstring& backupFolder) {
  return CleanWithBackup(plugin, backupFolder, RemovalSteps{});
}

CleanOutcome CleanWithBackup(const Footprint& plugin, const std::wstring& backupFolder, const RemovalSteps& steps) {
  CleanOutcome outcome;
  BackupContents live;
  live.index.time = LocalTimeText();
  live.index.plugin = plugin.id;
  live.index.title = plugin.title;
  live.index.typeName = plugin.typeName;
  if (!TakeSnapshot(plugin, &live, &outcome.error)) return outcome;
  if (!CreateBackupFolder(backupFolder, &live.index.id, &outcome.error)) return outcome;
  const std::wstring id = live.index.id;
  BackupContents back;
  std::wstring problem;
  if (!WriteBackup(backupFolder, live, &outcome.error)) {
    DeleteBackup(backupFolder, id);
    return outcome;
  }
  if (!ReadBackup(backupFolder, id, &back, &problem) || !SameContents(live, back)) {
    outcome.error = L"the backup " + id + L" does not read back as written" + (problem.empty() ? L"" : L": " + problem);
    DeleteBackup(backupFolder, id);
    return outcome;
  }
  Removal removal(back, steps);
  if (removal.Run(&outcome.error, &outcome.restartNeeded)) {
    outcome.cleaned = true;
    outcome.backupId = id;
    return outcome;
  }
  outcome.restartNeeded = false;
  if (removal.RollBack(&outcome.error)) {
    DeleteBackup(backupFolder, id);
  } else {
    // Something could not be put back: the backup is the way to it.
    outcome.backupId = id;
    outcome.error += L"; the backup " + id + L" holds what was removed";
  }
  return outcome;
}

}  // namespace sorvane::machine
