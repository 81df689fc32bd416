#pragma once
// What the detail dialog tests look at: real files and folders in a temporary folder, the tree as
// it stands (texts, pictures, expansion), and the shell's icon indexes asked for independently.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "framework/Controls.h"
#include "framework/Handles.h"

namespace dialogtest {

// A temporary folder of the test with files and folders in it; removed with its contents.
class TempFiles {
 public:
  TempFiles() {
    wchar_t base[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH + 1, base);
    root_ = std::wstring(base) + L"brambix-detail-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(++Counter());
    ::CreateDirectoryW(root_.c_str(), nullptr);
  }
  ~TempFiles() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (!::DeleteFileW(it->c_str())) ::RemoveDirectoryW(it->c_str());
    }
    ::RemoveDirectoryW(root_.c_str());
  }
  TempFiles(const TempFiles&) = delete;
  TempFiles& operator=(const TempFiles&) = delete;

  std::wstring Path(const std::wstring& name) const { return root_ + L"\\" + name; }
  std::wstring File(const std::wstring& name) {
    const std::wstring path = Path(name);
    fw::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    made_.push_back(path);
    return path;
  }
  std::wstring Folder(const std::wstring& name) {
    const std::wstring path = Path(name);
    ::CreateDirectoryW(path.c_str(), nullptr);
    made_.push_back(path);
    return path;
  }

 private:
  static int& Counter() {
    static int n = 0;
    return n;
  }
  std::wstring root_;
  std::vector<std::wstring> made_;
};

// The tree's items, two levels deep, as the tree reports them.
struct TreeSnapshot {
  struct Item {
    std::wstring text;
    int image = -1;
    int selectedImage = -1;
    bool expanded = false;
    std::vector<Item> children;
    std::vector<std::wstring> Texts() const {
      std::vector<std::wstring> out;
      for (const Item& c : children) out.push_back(c.text);
      return out;
    }
  };
  std::vector<Item> roots;
  bool hasImageList = false;

  static Item ItemOf(const fw::CTreeCtrl& tree, HTREEITEM handle) {
    Item item;
    item.text = tree.GetItemText(handle);
    tree.GetItemImage(handle, &item.image, &item.selectedImage);
    item.expanded = (tree.GetItemState(handle, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    return item;
  }
  static TreeSnapshot Of(HWND window) {
    fw::CTreeCtrl tree;
    tree.Attach(window);
    TreeSnapshot snapshot;
    snapshot.hasImageList = tree.Send(TVM_GETIMAGELIST, TVSIL_NORMAL) != 0;
    for (HTREEITEM root = tree.GetRoot(); root; root = tree.GetNextSibling(root)) {
      Item item = ItemOf(tree, root);
      for (HTREEITEM child = tree.GetChild(root); child; child = tree.GetNextSibling(child))
        item.children.push_back(ItemOf(tree, child));
      snapshot.roots.push_back(item);
    }
    return snapshot;
  }
};

inline std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  ::GetSystemDirectoryW(buffer, MAX_PATH);
  return buffer;
}

// The shell's icon index of an existing path (0 when it has none), asked without taking an icon.
inline int ShellIconIndex(const std::wstring& path) {
  SHFILEINFOW info{};
  if (!::SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) return 0;
  return info.iIcon;
}

inline int RegistryIconIndex() {
  SHFILEINFOW info{};
  if (!::SHGetFileInfoW(L"x.reg", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                        SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES))
    return 0;
  return info.iIcon;
}

}  // namespace dialogtest
