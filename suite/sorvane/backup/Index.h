#pragma once
// The index of one backup: what it holds, from where, and a checksum of every file it names and of
// itself. A small UTF-8 text, one "name=value" line each (fields of a line separated by '|', with
// '%', '|', CR and LF written as %25, %7C, %0D, %0A); the last line is the checksum of all before it.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sorvane::machine {

constexpr wchar_t kIndexName[] = L"index.txt";

struct IndexRegFile {
  REGSAM view = 0;
  std::wstring name;
  uint64_t size = 0;
  uint32_t crc = 0;
};

struct IndexRegItem {
  REGSAM view = 0;
  bool wholeKey = true;
  std::wstring keyPath;    // full path, root name first
  std::wstring valueName;  // for a single value
};

struct IndexFile {
  std::wstring path;
  bool x64 = false;
  DWORD attributes = 0;
  FILETIME created{}, accessed{}, written{};
  uint64_t size = 0;
  uint32_t crc = 0;
  std::wstring stored;  // the copy, relative to the backup's folder
};

struct BackupIndex {
  std::wstring id, time, plugin, title, typeName;
  std::vector<IndexRegFile> regFiles;
  std::vector<IndexRegItem> registry;
  std::vector<IndexFile> files;
};

uint32_t Crc32(const std::string& bytes);
std::wstring ViewName(REGSAM view);  // "0", "32" or "64"

std::string IndexBytes(const BackupIndex& index);
bool ParseIndex(const std::string& bytes, BackupIndex* index, std::wstring* problem);

}  // namespace sorvane::machine
