/*
 * Normalises raw entry strings and tells directories from files. CountFileEntries trims an entry
 * first, because the mark is only recognised at its very start, then opens an X64View for it,
 * queries the bare path and runs the callback before that view is left.
 */
#include "dialogs/DetailEntries.h"

#include <windows.h>

#include "sysutil/FsRedirection.h"

namespace dialogs {
namespace {

constexpr wchar_t kBlanks[] = L" \t\r\n\v\f";
// The array size includes the terminating null, hence the minus one: 6 - 1 = 5.
constexpr size_t kX64MarkLength = sizeof(kX64Mark) / sizeof(wchar_t) - 1;

}  // namespace

std::wstring TrimBlanks(const std::wstring& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::wstring::npos) return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// An entry shorter than the mark is compared as it stands and simply differs.
bool HasX64Mark(const std::wstring& entry) { return entry.compare(0, kX64MarkLength, kX64Mark) == 0; }

std::wstring PathOfEntry(const std::wstring& entry) {
  return HasX64Mark(entry) ? entry.substr(kX64MarkLength) : entry;
}

X64View::X64View(bool x64) : entered_(x64) {
  if (entered_) previous_ = sysutil::SetFsRedirection(true);
}

X64View::~X64View() {
  if (entered_) sysutil::SetFsRedirection(previous_);
}

bool IsDirectoryPath(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set and would pass the directory test if it were not
  // excluded first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileEntryCounts CountFileEntries(const std::vector<std::wstring>& entries,
                                 const std::function<void(const std::wstring&)>& visit) {
  FileEntryCounts counts;
  for (const std::wstring& raw : entries) {
    const std::wstring entry = TrimBlanks(raw);
    X64View view(HasX64Mark(entry));
    if (IsDirectoryPath(PathOfEntry(entry)))
      ++counts.directories;
    else
      ++counts.files;
    if (visit) visit(entry);
  }
  return counts;
}

}  // namespace dialogs
