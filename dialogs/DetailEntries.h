#pragma once
// The entries the detection engine lists for a plug-in, as the detail dialog shows and copies them:
// trimmed of blanks, and for file entries whether they name a directory. A file entry that lies in
// the 64-bit view of the file system carries the mark "[x64]" before its path; such a path is
// examined with the WOW64 redirection of this 32-bit module switched off.
#include <functional>
#include <string>
#include <vector>

namespace dialogs {

constexpr wchar_t kX64Mark[] = L"[x64]";

// White space removed at both ends.
std::wstring TrimBlanks(const std::wstring& text);
bool HasX64Mark(const std::wstring& entry);
// The path a file entry names: the entry without its mark.
std::wstring PathOfEntry(const std::wstring& entry);

// Sees the 64-bit view of the file system while it lives, when `x64` is set; the redirection
// state from before comes back afterwards.
class X64View {
 public:
  explicit X64View(bool x64);
  ~X64View();
  X64View(const X64View&) = delete;
  X64View& operator=(const X64View&) = delete;

 private:
  bool entered_;
  bool previous_ = false;
};

// Whether the (trimmed) path names a directory. A path whose attributes cannot be read (it no
// longer exists, say) is no directory.
bool IsDirectoryPath(const std::wstring& path);

struct FileEntryCounts {
  int directories = 0;
  int files = 0;
};
// Directories and files among file entries, each trimmed and examined in its own view; `visit`
// gets each trimmed entry while that view is in force (its icon comes from the same view).
FileEntryCounts CountFileEntries(const std::vector<std::wstring>& entries,
                                 const std::function<void(const std::wstring&)>& visit = {});

}  // namespace dialogs
