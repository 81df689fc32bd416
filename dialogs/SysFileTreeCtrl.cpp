#include "dialogs/SysFileTreeCtrl.h"

#include <shellapi.h>

#include "dialogs/DetailEntries.h"
#include "framework/Handles.h"

namespace dialogs {
namespace {

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  const UINT n = ::GetSystemDirectoryW(buffer, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buffer, n) : std::wstring();
}

// The shell hands out an icon with the index; only the index is kept.
int ShellIconIndex(const wchar_t* path, DWORD attributes, UINT flags) {
  SHFILEINFOW info{};
  if (!::SHGetFileInfoW(path, attributes, &info, sizeof(info), flags | SHGFI_ICON | SHGFI_SMALLICON)) return 0;
  fw::Icon icon(info.hIcon);
  return info.iIcon;
}

int IconOfPath(const std::wstring& path) {
  if (path.empty()) return 0;
  return ShellIconIndex(path.c_str(), 0, SHGFI_DISPLAYNAME);
}

}  // namespace

bool CSysFileTreeCtrl::InitImageList() const {
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return false;
  SHFILEINFOW info{};
  // The system list is shared by the whole process: the tree borrows it (trees never destroy
  // their image lists).
  auto list = reinterpret_cast<HIMAGELIST>(
      ::SHGetFileInfoW(folder.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (!list) return false;
  SetImageList(list, TVSIL_NORMAL);
  return true;
}

int CSysFileTreeCtrl::IconIndex(const std::wstring& text, int iconKind) {
  switch (iconKind) {
    case kIconOfPath:
      return IconOfPath(PathOfEntry(text));
    case kIconOfSystemFolder:
      return IconOfPath(SystemFolder());
    case kIconOfRegistry:
      return ShellIconIndex(L"Reg.reg", FILE_ATTRIBUTE_NORMAL, SHGFI_USEFILEATTRIBUTES);
    default:
      return 0;
  }
}

HTREEITEM CSysFileTreeCtrl::InsertEntry(const std::wstring& text, HTREEITEM parent, HTREEITEM after,
                                        int iconKind) const {
  const int image = IconIndex(text, iconKind);
  return InsertItem(text, image, image, parent, after);
}

}  // namespace dialogs
