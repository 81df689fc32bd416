#pragma once
// A tree whose pictures are the shell's own small icons: the system image list is the tree's
// normal image list, so an item's image is an index into the shell's icon list. No message
// handling of its own.
#include <string>

#include "framework/Controls.h"

namespace dialogs {

enum EntryIconKind : int {
  kIconOfPath = 0,          // the icon of the entry's path (a leading "[x64]" mark ignored)
  kIconOfSystemFolder = 1,  // the system directory's icon: a folder
  kIconOfRegistry = 2,      // the icon of a file named "Reg.reg", by name only
};

class CSysFileTreeCtrl : public fw::CTreeCtrl {
 public:
  // Attaches the shell's small-icon list; false when it cannot be obtained.
  bool InitImageList() const;
  // One item with the icon of `iconKind` as its image and selected image; null on failure.
  HTREEITEM InsertEntry(const std::wstring& text, HTREEITEM parent, HTREEITEM after, int iconKind) const;

  // The index of an icon in the shell's list; 0 when the shell has none for it.
  static int IconIndex(const std::wstring& text, int iconKind);
};

}  // namespace dialogs
