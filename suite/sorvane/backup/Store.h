#pragma once
// One backup on disk: <backup folder>\<id>\ holds a .reg file per registry view ("registry.reg" for
// the default view, "registry-32.reg" and "registry-64.reg" for the explicit ones), "files\<n>" with
// the copies of the files, and the index, written last. Reading a backup checks everything before it
// hands anything out.
#include <string>
#include <vector>

#include "suite/sorvane/backup/Files.h"
#include "suite/sorvane/backup/Index.h"
#include "suite/sorvane/backup/Registry.h"

namespace sorvane::machine {

// One registry entry of a footprint with the data it held: a whole key (every section of its subtree)
// or one value (a single section with that value).
struct RegItem {
  REGSAM view = 0;
  bool wholeKey = true;
  std::wstring keyPath;  // full path, root name first
  std::wstring valueName;
  std::vector<RegSection> sections;
};

struct BackupContents {
  BackupIndex index;  // id, time, plug-in, title, type; the rest is filled in from the items below
  std::vector<RegItem> registry;
  std::vector<FileData> files;
};

// Makes a new, empty backup folder with a fresh id ("YYYYMMDD-HHMMSS-mmm-nnn", UTC, then a counter).
bool CreateBackupFolder(const std::wstring& backupFolder, std::wstring* id, std::wstring* error);
// Writes the contents into the backup folder of contents.index.id (which must be empty).
bool WriteBackup(const std::wstring& backupFolder, BackupContents contents, std::wstring* error);
// Reads and checks a backup; *problem says what is wrong when it is damaged, partial or foreign.
// index is filled as far as it could be read, also when the rest is damaged.
bool ReadBackup(const std::wstring& backupFolder, const std::wstring& id, BackupContents* contents,
                std::wstring* problem);
// Removes a backup folder made by this code (its known files only).
void DeleteBackup(const std::wstring& backupFolder, const std::wstring& id);

bool SameContents(const BackupContents& a, const BackupContents& b);
bool ItemInPlace(const RegItem& item);
LONG PutBack(const RegItem& item);

std::wstring LocalTimeText();

}  // namespace sorvane::machine
