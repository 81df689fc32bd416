// The plug-in detail dialog on its real template: the tree with its two roots, counts and shell
// icons, the heading, the clipboard text and the copy command, the kit's look, and the keys the
// dialog does not take.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/DlgPluginDetailInfo.h"
#include "framework/Controls.h"
#include "framework/Handles.h"
#include "framework/Text.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "tests/classification/FakePluginEntry.h"
#include "tests/dialogs_detail/DetailTestSupport.h"
#include "tests/dialogs_detail/DialogTestSupport.h"

using dialogs::CDlgPluginDetailInfo;
using namespace dialogtest;

namespace {

// Holds what each test needs on the thread that calls DoModal: the window that runs the driver's
// functions, and temporary files. A missing kit ends a test in SetUp, before a dialog is shown.
class DetailDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(services::Kit(), nullptr) << "the kit belongs beside the test program"; }

  // Shows the dialog for `plugin` while `script` plays the user; the dialog's result.
  INT_PTR Show(const PluginItem& plugin, std::function<void(HWND)> script) {
    CDlgPluginDetailInfo dialog(SharedConfig());
    dialog.SetPlugin(plugin);
    // The driver has to be started before DoModal, which blocks until the dialog ends. Being
    // declared after the dialog, it is also destroyed, and so joined, before the dialog object
    // goes.
    ModalDriver driver(ui, kDetailCaption, std::move(script));
    INT_PTR result = dialog.DoModal();
    // After this the script has finished, so callers may read the locals it filled by reference.
    driver.Join();
    return result;
  }

  UiThread ui;
  TempFiles files;
};

// Stores only the address of `entry`, which must outlive the dialog; the non-const reference keeps
// a temporary from being passed.
PluginItem PluginOf(FakePluginEntry& entry, const std::wstring& title) {
  PluginItem plugin;
  plugin.title = title;
  plugin.entry = &entry;
  return plugin;
}

}  // namespace

TEST_F(DetailDialogTest, TreeListsTrimmedEntriesUnderCountedRoots) {
  const std::wstring folder = files.Folder(L"folder");
  const std::wstring file = files.File(L"plugin.dll");
  const std::wstring other = files.File(L"plugin.txt");
  const std::wstring gone = files.Path(L"gone.exe");  // never made
  FakePluginEntry entry;
  // Spaces and tabs around the entries are there to be trimmed. Of the four, only the folder
  // counts as a directory, which gives 1 and 3 in the root's text.
  entry.lists["Files"] = {folder, L"  " + file + L"\t", other + L"  ", gone};
  entry.lists["Registries"] = {L"HKLM\\SOFTWARE\\Tool", L" HKCU\\Software\\Tool\\Run "};

  TreeSnapshot tree;
  std::wstring heading, caption;
  RECT window{};
  const INT_PTR result = Show(PluginOf(entry, L"工具栏"), [&](HWND dialog) {
    // The tree is copied on the dialog's own thread while the dialog is up, since its window is
    // gone by the time of the checks below.
    ui.Run([&] {
      tree = TreeSnapshot::Of(::GetDlgItem(dialog, IDC_DETAIL_TREE));
      heading = fw::GetWindowTextString(::GetDlgItem(dialog, IDC_DETAIL_HEADING));
      caption = fw::GetWindowTextString(dialog);
      ::GetWindowRect(dialog, &window);
    });
    SendCommand(dialog, IDC_DETAIL_CLOSE);
  });
  EXPECT_EQ(result, 1);

  EXPECT_EQ(heading, L"以下是插件 \"工具栏\" 的详细信息：");
  EXPECT_EQ(caption, kDetailCaption);
  // The configured width and height apply to the whole window, frame and title bar included.
  EXPECT_EQ(window.right - window.left, kDetailWidth);
  EXPECT_EQ(window.bottom - window.top, kDetailHeight);

  ASSERT_EQ(tree.roots.size(), 2u);
  // The references and fixed indexes below rely on the assertion above having stopped the test if
  // a root were missing.
  const TreeSnapshot::Item& filesRoot = tree.roots[0];
  const TreeSnapshot::Item& registryRoot = tree.roots[1];
  // A path that no longer exists is no directory.
  EXPECT_EQ(filesRoot.text, L"安装文件（1个目录，3个文件）");
  EXPECT_EQ(filesRoot.Texts(), (std::vector<std::wstring>{folder, file, other, gone}));
  EXPECT_EQ(registryRoot.text, L"注册表信息（2个项目）");
  EXPECT_EQ(registryRoot.Texts(), (std::vector<std::wstring>{L"HKLM\\SOFTWARE\\Tool", L"HKCU\\Software\\Tool\\Run"}));
  EXPECT_TRUE(filesRoot.expanded);
  EXPECT_TRUE(registryRoot.expanded);
  EXPECT_TRUE(tree.hasImageList);

  // The pictures are the shell's own icons for what the entries name.
  EXPECT_EQ(filesRoot.image, ShellIconIndex(SystemFolder()));
  // Index 1 is plugin.dll, whose entry had blanks around it; the icon is looked up for the trimmed
  // path.
  EXPECT_EQ(filesRoot.children[1].image, ShellIconIndex(file));
  EXPECT_EQ(filesRoot.children[3].image, 0) << "no icon for a missing file";
  EXPECT_EQ(registryRoot.image, RegistryIconIndex());
  for (const auto& child : registryRoot.children) EXPECT_EQ(child.image, RegistryIconIndex());
  for (const auto* root : {&filesRoot, &registryRoot}) {
    // Equal indexes mean that an item's picture does not change when it is selected.
    EXPECT_EQ(root->image, root->selectedImage);
    for (const auto& child : root->children) EXPECT_EQ(child.image, child.selectedImage);
  }
}

// An entry without lists, an entry whose size query fails and a plug-in with no entry at all must
// look the same: both roots present, zero counts, no children, and the title still in the heading.
TEST_F(DetailDialogTest, NothingListedShowsBothRootsEmpty) {
  struct Case {
    const char* name;
    bool withEntry;
    bool failQuery;
    const wchar_t* heading;
  };
  const Case cases[] = {
      {"entry without lists", true, false, L"以下是插件 \"空插件\" 的详细信息："},
      {"engine refuses the lists", true, true, L"以下是插件 \"空插件\" 的详细信息："},
      {"record without entry", false, false, L"以下是插件 \"空插件\" 的详细信息："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh entry for each case, so that a refused query does not carry over to the next one.
    FakePluginEntry entry;
    entry.failSizeQuery = c.failQuery;
    PluginItem plugin;
    plugin.title = L"空插件";
    if (c.withEntry) plugin.entry = &entry;
    TreeSnapshot tree;
    std::wstring heading;
    const INT_PTR result = Show(plugin, [&](HWND dialog) {
      ui.Run([&] {
        tree = TreeSnapshot::Of(::GetDlgItem(dialog, IDC_DETAIL_TREE));
        heading = fw::GetWindowTextString(::GetDlgItem(dialog, IDC_DETAIL_HEADING));
      });
      // Posted to the focused window so that the key passes through the modal loop as a typed one
      // would.
      PostKey(FocusOf(ui.Id()), VK_ESCAPE);
    });
    EXPECT_EQ(result, 2) << "Escape ends the dialog with 2";
    EXPECT_EQ(heading, c.heading);
    ASSERT_EQ(tree.roots.size(), 2u);
    EXPECT_EQ(tree.roots[0].text, L"安装文件（0个目录，0个文件）");
    EXPECT_EQ(tree.roots[1].text, L"注册表信息（0个项目）");
    EXPECT_TRUE(tree.roots[0].children.empty());
    EXPECT_TRUE(tree.roots[1].children.empty());
  }
}

TEST_F(DetailDialogTest, HeadingShowsAmpersandAndKitGetsItsLook) {
  FakePluginEntry entry;
  std::wstring heading;
  LONG headingStyle = 0;
  HBRUSH staticBrush = nullptr;
  SkivraWindowRecord dialogRecord{}, headingRecord{}, treeRecord{};
  Show(PluginOf(entry, L"A&B 助手"), [&](HWND dialog) {
    ui.Run([&] {
      HWND headingWindow = ::GetDlgItem(dialog, IDC_DETAIL_HEADING);
      heading = fw::GetWindowTextString(headingWindow);
      headingStyle = ::GetWindowLongW(headingWindow, GWL_STYLE);
      fw::WindowDc dc(headingWindow);
      // Asks the dialog the question a static control asks before it paints, and keeps the brush
      // it answers with. Stock objects have one fixed handle, so the check can compare handles.
      staticBrush = reinterpret_cast<HBRUSH>(
          ::SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.get()), reinterpret_cast<LPARAM>(headingWindow)));
      // The records start zeroed, and QueryKit leaves them so when the kit's query function is not
      // found.
      QueryKit(dialog, &dialogRecord);
      QueryKit(headingWindow, &headingRecord);
      QueryKit(::GetDlgItem(dialog, IDC_DETAIL_TREE), &treeRecord);
    });
    SendCommand(dialog, IDC_DETAIL_CLOSE);
  });
  EXPECT_EQ(heading, L"以下是插件 \"A&B 助手\" 的详细信息：");
  // Without this style a static control would draw "A&B" as "AB" with the B underlined, although
  // its window text would still hold the ampersand.
  EXPECT_TRUE(headingStyle & SS_NOPREFIX) << "the ampersand is shown, not taken as a mnemonic";
  EXPECT_EQ(staticBrush, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));

  EXPECT_EQ(dialogRecord.skinKind, 0);
  EXPECT_EQ(dialogRecord.value, 1);
  EXPECT_EQ(headingRecord.skinKind, 1);
  EXPECT_EQ(treeRecord.flag, 1);
  // The margins are compared only if the kit was given some; all four sides must be 1.
  ASSERT_TRUE(treeRecord.hasMargins);
  EXPECT_EQ(std::vector<int>(treeRecord.margins, treeRecord.margins + 4), (std::vector<int>{1, 1, 1, 1}));
}

// The window grows by 100 by 50, from 640 by 520 to 740 by 570. The tree must take up the whole
// gain, while the close button moves by the same amounts and so keeps its distance from the right
// and bottom edges.
TEST_F(DetailDialogTest, ControlsFollowTheWindowSize) {
  FakePluginEntry entry;
  RECT treeBefore{}, treeAfter{}, closeBefore{}, closeAfter{};
  Show(PluginOf(entry, L"插件"), [&](HWND dialog) {
    ui.Run([&] {
      fw::CWnd tree(::GetDlgItem(dialog, IDC_DETAIL_TREE)), close(::GetDlgItem(dialog, IDC_DETAIL_CLOSE));
      treeBefore = tree.RectInParent();
      closeBefore = close.RectInParent();
      RECT w{};
      ::GetWindowRect(dialog, &w);
      ::MoveWindow(dialog, w.left, w.top, w.right - w.left + 100, w.bottom - w.top + 50, TRUE);
      // MoveWindow delivers the size messages before it returns, so the controls can be measured
      // at once without waiting.
      treeAfter = tree.RectInParent();
      closeAfter = close.RectInParent();
    });
    SendCommand(dialog, IDC_DETAIL_CLOSE);
  });
  EXPECT_EQ(treeAfter.right - treeAfter.left, treeBefore.right - treeBefore.left + 100);
  EXPECT_EQ(treeAfter.bottom - treeAfter.top, treeBefore.bottom - treeBefore.top + 50);
  EXPECT_EQ(closeAfter.left, closeBefore.left + 100);
  EXPECT_EQ(closeAfter.top, closeBefore.top + 50);
}

TEST_F(DetailDialogTest, TabEnterAndSpaceDoNothing) {
  FakePluginEntry entry;
  HWND focusBefore = nullptr, focusAfter = nullptr;
  bool openAfterKeys = false;
  const INT_PTR result = Show(PluginOf(entry, L"插件"), [&](HWND dialog) {
    // With the focus on "关闭", Enter or Space would press it and Tab would move on.
    HWND close = ::GetDlgItem(dialog, IDC_DETAIL_CLOSE);
    // WM_NEXTDLGCTL with TRUE takes a window handle and moves the focus as the dialog manager
    // does, default button included. It has to run on the dialog's thread.
    ui.Run([&] { ::SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(close), TRUE); });
    focusBefore = FocusOf(ui.Id());
    for (UINT key : {VK_RETURN, VK_SPACE, VK_TAB}) PostKey(close, key);
    // The six key messages were queued before the flush function, so they have been taken from the
    // queue when this returns.
    ui.Flush();
    openAfterKeys = ::IsWindow(dialog) && ::IsWindowVisible(dialog);
    focusAfter = FocusOf(ui.Id());
    // Escape is still accepted and ends the dialog with 2. Had Enter or Space pressed the button,
    // the result would have been 1, as in the tests that close with it.
    PostKey(close, VK_ESCAPE);
  });
  EXPECT_EQ(focusBefore, focusAfter);
  EXPECT_TRUE(openAfterKeys);
  EXPECT_EQ(result, 2);
}
