// File entries marked "[x64]", run as a 32-bit program in the 64-bit prefix: the dialog examines
// them in the 64-bit system folder (redirection off), shows and copies them with the mark, and
// leaves redirection as it found it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "dialogs/DlgPluginDetailInfo.h"
#include "framework/Handles.h"
#include "resources/resource.h"
#include "tests/classification/FakePluginEntry.h"
#include "tests/dialogs_detail/DetailTestSupport.h"
#include "tests/dialogs_detail/DialogTestSupport.h"

using namespace dialogtest;

namespace {

// Runs `fn` with the 64-bit view of the file system.
template <typename F>
auto In64BitView(F fn) {
  PVOID old = nullptr;
  const bool off = ::Wow64DisableWow64FsRedirection(&old) != FALSE;
  auto result = fn();
  if (off) ::Wow64RevertWow64FsRedirection(old);
  return result;
}

// A file and a folder that only the 64-bit system folder holds.
class SystemFolderItems {
 public:
  SystemFolderItems() {
    const std::wstring stem = L"C:\\windows\\system32\\brambix_detail_" + std::to_wstring(::GetCurrentProcessId());
    file_ = stem + L".txt";
    folder_ = stem + L"_dir";
    made_ = In64BitView([this] {
      fw::FileHandle f(::CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
      return static_cast<bool>(f) && ::CreateDirectoryW(folder_.c_str(), nullptr) != FALSE;
    });
  }
  ~SystemFolderItems() {
    In64BitView([this] { return ::DeleteFileW(file_.c_str()) && ::RemoveDirectoryW(folder_.c_str()); });
  }
  const std::wstring& file() const { return file_; }
  const std::wstring& folder() const { return folder_; }
  bool made() const { return made_; }

 private:
  std::wstring file_, folder_;
  bool made_ = false;
};

bool Visible(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(DetailX64Entries, ExaminedInThe64BitView) {
  BOOL wow64 = FALSE;
  ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &wow64));
  ASSERT_TRUE(wow64) << "this test belongs in the 64-bit prefix";
  SystemFolderItems items;
  ASSERT_TRUE(items.made());
  ASSERT_FALSE(Visible(items.file())) << "redirection hides the 64-bit folder";

  const std::wstring markedFile = L"[x64]" + items.file();
  const std::wstring markedFolder = L" [x64]" + items.folder() + L" ";
  FakePluginEntry entry;
  // The unmarked folder path is looked at in the 32-bit view, where it does not exist.
  entry.lists["Files"] = {markedFile, markedFolder, items.folder()};
  PluginItem plugin;
  plugin.entry = &entry;
  dialogs::CDlgPluginDetailInfo dialog(EmptyConfig());
  dialog.SetPlugin(plugin);

  UiThread ui;
  TreeSnapshot tree;
  ModalDriver driver(ui, L"", [&](HWND d) {
    ui.Run([&] { tree = TreeSnapshot::Of(::GetDlgItem(d, IDC_DETAIL_TREE)); });
    SendCommand(d, IDC_DETAIL_CLOSE);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  driver.Join();

  ASSERT_EQ(tree.roots.size(), 2u);
  EXPECT_EQ(tree.roots[0].text, L"安装文件（1个目录，2个文件）");
  ASSERT_EQ(tree.roots[0].children.size(), 3u);
  EXPECT_EQ(tree.roots[0].children[0].text, markedFile) << "the mark stays in the shown text";
  EXPECT_EQ(tree.roots[0].children[1].text, L"[x64]" + items.folder());
  const int fileIcon = In64BitView([&] { return ShellIconIndex(items.file()); });
  EXPECT_EQ(tree.roots[0].children[0].image, fileIcon);
  EXPECT_EQ(tree.roots[0].children[1].image, In64BitView([&] { return ShellIconIndex(items.folder()); }));

  EXPECT_EQ(dialog.BuildCopyText(), L"---安装文件（1个目录，2个文件）---\n" + markedFile + L"\n[x64]" + items.folder() +
                                        L"\n" + items.folder() + L"\n\n---注册表信息（0个项目）---\n");
  EXPECT_FALSE(Visible(items.file())) << "redirection is on again";
}
