/*
 * Stores registry items and file copies as one folder on disk and reads them back with checks.
 * CreateBackupFolder comes first, since WriteBackup expects the folder of its id to exist. Writing
 * pools the sections of all items of a view into one .reg file and records sizes and checksums in
 * the index; ReadBackup verifies those and uses the index entries to divide the pooled sections
 * into items again. PutBack and ItemInPlace then apply an item to the live registry or compare it.
 */
#include "suite/sorvane/backup/Store.h"

#include <cwchar>
#include <cwctype>

#include "suite/sorvane/backup/RegText.h"

namespace sorvane::machine {
namespace {

// An item's view must equal one of these values to be written. Their order is also the order of
// the index entries, so items read back come grouped by view. SameContents pairs items by position
// and therefore needs both sides in that order.
constexpr REGSAM kViews[] = {0, KEY_WOW64_32KEY, KEY_WOW64_64KEY};

std::wstring RegFileName(REGSAM view) {
  if (view & KEY_WOW64_64KEY) return L"registry-64.reg";
  if (view & KEY_WOW64_32KEY) return L"registry-32.reg";
  return L"registry.reg";
}

bool Fail(std::wstring* error, const std::wstring& what) {
  *error = what;
  return false;
}

// The data of one index entry, taken out of the sections of its view's .reg file.
bool ExtractItem(const IndexRegItem& entry, const std::vector<RegSection>& all, RegItem* item) {
  item->view = entry.view;
  item->wholeKey = entry.wholeKey;
  item->keyPath = entry.keyPath;
  item->valueName = entry.valueName;
  item->sections.clear();
  for (const auto& section : all) {
    if (entry.wholeKey) {
      // Keeps the order of the file, so the key itself comes before its subkeys.
      if (Within(section.path, entry.keyPath)) item->sections.push_back(section);
      continue;
    }
    if (Lower(section.path) != Lower(entry.keyPath)) continue;
    for (const auto& v : section.values) {
      if (Lower(v.name) != Lower(entry.valueName)) continue;
      item->sections.push_back({section.path, {v}});
      return true;
    }
  }
  // A value entry that gets here was not found. A whole key must start with its own section:
  // finding only "A\B" for the key "A" is not enough.
  return entry.wholeKey && !item->sections.empty() && Lower(item->sections[0].path) == Lower(entry.keyPath);
}

}  // namespace

// Local time for display, while the backup id is built from UTC.
std::wstring LocalTimeText() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  wchar_t text[32] = {};
  swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

bool CreateBackupFolder(const std::wstring& backupFolder, std::wstring* id, std::wstring* error) {
  if (backupFolder.empty()) return Fail(error, L"no backup folder");
  if (!CreateFolders(backupFolder))
    return Fail(error, L"cannot create the backup folder " + backupFolder + L" (" + std::to_wstring(GetLastError()) + L")");
  SYSTEMTIME t{};
  GetSystemTime(&t);
  wchar_t stamp[32] = {};
  swprintf(stamp, 32, L"%04u%02u%02u-%02u%02u%02u-%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond,
           t.wMilliseconds);
  // The counter keeps ids unique when two cleans start within one millisecond, in any process.
  for (unsigned n = 1; n < 1000; ++n) {
    wchar_t counter[8] = {};
    swprintf(counter, 8, L"-%03u", n);
    std::wstring candidate = std::wstring(stamp) + counter;
    // Creating the folder is also the test for a free id. A separate check beforehand would let
    // two processes choose the same one.
    if (CreateDirectoryW((backupFolder + L"\\" + candidate).c_str(), nullptr)) {
      *id = candidate;
      return true;
    }
    // Only a taken name is worth another number; other errors would come back for each of them.
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      return Fail(error, L"cannot create a backup in " + backupFolder + L" (" + std::to_wstring(GetLastError()) + L")");
  }
  return Fail(error, L"no free backup id");
}

// Takes the contents by value because the index lists are rebuilt here; the caller's index stays
// unchanged. A failure leaves the files written so far in the folder.
bool WriteBackup(const std::wstring& backupFolder, BackupContents contents, std::wstring* error) {
  std::wstring dir = backupFolder + L"\\" + contents.index.id;
  BackupIndex& index = contents.index;
  index.regFiles.clear();
  index.registry.clear();
  index.files.clear();
  for (REGSAM view : kViews) {
    std::vector<RegSection> sections;
    for (const auto& item : contents.registry) {
      if (item.view != view) continue;
      sections.insert(sections.end(), item.sections.begin(), item.sections.end());
      index.registry.push_back({item.view, item.wholeKey, item.keyPath, item.valueName});
    }
    if (sections.empty()) continue;
    std::string bytes = RegFileBytes(sections);
    std::wstring name = RegFileName(view);
    if (!WriteDurably(dir + L"\\" + name, bytes)) return Fail(error, L"cannot write " + dir + L"\\" + name);
    // Size and checksum come from the bytes in memory, so reading later compares the disk with
    // what was meant to be stored.
    index.regFiles.push_back({view, name, bytes.size(), Crc32(bytes)});
  }
  if (!contents.files.empty() && !CreateDirectoryW((dir + L"\\files").c_str(), nullptr))
    return Fail(error, L"cannot create " + dir + L"\\files");
  for (size_t i = 0; i < contents.files.size(); ++i) {
    const FileData& f = contents.files[i];
    // Numbered from 1 without gaps, so the third file is "files\3". Equal names from different
    // folders cannot clash, and the original path is kept in the index alone.
    std::wstring stored = L"files\\" + std::to_wstring(i + 1);
    if (!WriteDurably(dir + L"\\" + stored, f.bytes)) return Fail(error, L"cannot write " + dir + L"\\" + stored);
    index.files.push_back({f.path, f.x64, f.attributes, f.created, f.accessed, f.written, f.bytes.size(), Crc32(f.bytes),
                           stored});
  }
  // Any failure before this point leaves a folder without an index, which ReadBackup reports as a
  // problem.
  if (!WriteDurably(dir + L"\\" + kIndexName, IndexBytes(index)))
    return Fail(error, L"cannot write " + dir + L"\\" + kIndexName);
  return true;
}

bool ReadBackup(const std::wstring& backupFolder, const std::wstring& id, BackupContents* contents,
                std::wstring* problem) {
  std::wstring dir = backupFolder + L"\\" + id;
  *contents = BackupContents{};
  // Set before anything is read, so the caller has the id even when the index is absent or cannot
  // be parsed.
  contents->index.id = id;
  std::string bytes;
  if (!ReadWhole(dir + L"\\" + kIndexName, &bytes)) return Fail(problem, L"缺少索引文件 index.txt");
  BackupIndex index;
  if (!ParseIndex(bytes, &index, problem)) return false;
  contents->index = index;
  if (index.id != id) return Fail(problem, L"索引属于另一个备份（" + index.id + L"）");
  // Every file the index names, checked before any of it is used.
  std::vector<std::vector<RegSection>> byView(3);
  for (const auto& r : index.regFiles) {
    std::string data;
    if (!ReadWhole(dir + L"\\" + r.name, &data)) return Fail(problem, L"索引中的文件不存在：" + r.name);
    // Tested before the checksum so that a cut-off file gets its own message.
    if (data.size() != r.size) return Fail(problem, L"文件不完整：" + r.name);
    if (Crc32(data) != r.crc) return Fail(problem, L"文件的校验和不符：" + r.name);
    std::vector<RegSection> sections;
    std::wstring why;
    if (!ParseRegFile(data, &sections, &why)) return Fail(problem, r.name + L"：" + why);
    // Slot 0 is the default view, 1 the 32-bit and 2 the 64-bit one. The lookup for the index
    // entries below must use the same mapping.
    size_t slot = r.view == 0 ? 0 : (r.view & KEY_WOW64_32KEY) ? 1 : 2;
    byView[slot].insert(byView[slot].end(), sections.begin(), sections.end());
  }
  for (const auto& entry : index.registry) {
    size_t slot = entry.view == 0 ? 0 : (entry.view & KEY_WOW64_32KEY) ? 1 : 2;
    RegItem item;
    if (!ExtractItem(entry, byView[slot], &item))
      return Fail(problem, L"注册表文件中缺少 " + entry.keyPath + (entry.wholeKey ? L"" : L" 的值 " + entry.valueName));
    // Root and path are not used further. The split only rejects an entry with an unknown root, or
    // one naming a root itself, which WriteSection would refuse later.
    HKEY root = nullptr;
    std::wstring path;
    if (!SplitRootPath(entry.keyPath, &root, &path) || path.empty())
      return Fail(problem, L"无法识别的注册表位置：" + entry.keyPath);
    contents->registry.push_back(std::move(item));
  }
  for (const auto& f : index.files) {
    FileData file;
    // The stored name is appended to the backup's folder, so "files\2" passes while a name with a
    // parent step or a colon is refused.
    if (f.stored.find(L"..") != std::wstring::npos || f.stored.find(L':') != std::wstring::npos)
      return Fail(problem, L"索引中的文件名不可用：" + f.stored);
    if (!ReadWhole(dir + L"\\" + f.stored, &file.bytes)) return Fail(problem, L"索引中的文件不存在：" + f.stored);
    if (file.bytes.size() != f.size) return Fail(problem, L"文件不完整：" + f.stored);
    if (Crc32(file.bytes) != f.crc) return Fail(problem, L"文件的校验和不符：" + f.stored);
    file.path = f.path;
    file.x64 = f.x64;
    file.attributes = f.attributes;
    file.created = f.created;
    file.accessed = f.accessed;
    file.written = f.written;
    contents->files.push_back(std::move(file));
  }
  return true;
}

void DeleteBackup(const std::wstring& backupFolder, const std::wstring& id) {
  // With an empty id the path below would mean the backup folder itself.
  if (id.empty()) return;
  std::wstring dir = backupFolder + L"\\" + id;
  for (REGSAM view : kViews) DeleteFileW((dir + L"\\" + RegFileName(view)).c_str());
  // Stops at the first number that cannot be deleted, relying on the gapless numbering of
  // WriteBackup.
  for (unsigned n = 1; DeleteFileW((dir + L"\\files\\" + std::to_wstring(n)).c_str()); ++n) {
  }
  RemoveDirectoryW((dir + L"\\files").c_str());
  DeleteFileW((dir + L"\\" + kIndexName).c_str());
  // Removes only an empty folder, so one that still holds other files stays.
  RemoveDirectoryW(dir.c_str());
}

// Compares items and files by position and leaves the index out.
bool SameContents(const BackupContents& a, const BackupContents& b) {
  if (a.registry.size() != b.registry.size() || a.files.size() != b.files.size()) return false;
  for (size_t i = 0; i < a.registry.size(); ++i) {
    const RegItem &x = a.registry[i], &y = b.registry[i];
    if (x.view != y.view || x.wholeKey != y.wholeKey || x.keyPath != y.keyPath || x.valueName != y.valueName ||
        !SameSections(x.sections, y.sections))
      return false;
  }
  for (size_t i = 0; i < a.files.size(); ++i) {
    const FileData &x = a.files[i], &y = b.files[i];
    // CompareFileTime gives 0 for equal times, so any other result means a difference.
    if (x.path != y.path || x.x64 != y.x64 || x.attributes != y.attributes || x.bytes != y.bytes ||
        CompareFileTime(&x.written, &y.written) || CompareFileTime(&x.created, &y.created) ||
        CompareFileTime(&x.accessed, &y.accessed))
      return false;
  }
  return true;
}

// An item without sections counts as in place, because there is nothing to check.
bool ItemInPlace(const RegItem& item) { return SectionsInPlace(item.view, item.sections); }

// Sections written before a failure stay written. Calling it again sets the same values once more.
LONG PutBack(const RegItem& item) {
  for (const auto& section : item.sections) {
    LONG rc = WriteSection(item.view, section);
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

}  // namespace sorvane::machine
