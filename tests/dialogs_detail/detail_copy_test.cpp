// The detail dialog's clipboard text, and the copy command with the real clipboard: the text as
// another program reads it, the kit's box that follows, and a clipboard held by someone else.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/DlgPluginDetailInfo.h"
#include "framework/Text.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "tests/classification/FakePluginEntry.h"
#include "tests/dialogs_detail/DetailTestSupport.h"
#include "tests/dialogs_detail/DialogTestSupport.h"

using dialogs::CDlgPluginDetailInfo;
using namespace dialogtest;

namespace {

bool PutClipboardText(const std::wstring& text) {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  // SetClipboardData wants movable memory, and the extra character is the terminator that readers
  // of CF_UNICODETEXT rely on.
  fw::Global memory(::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
  if (memory) {
    std::memcpy(::GlobalLock(memory.get()), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(memory.get());
    // Once the clipboard has accepted the block the system owns it, so it must not be freed here.
    if (::SetClipboardData(CF_UNICODETEXT, memory.get())) memory.release();
  }
  ::CloseClipboard();
  return !memory;
}

}  // namespace

// Needs no window: BuildCopyText works from the plug-in set by SetPlugin. The folder and file are
// really created because the counts tell directories from files on disk.
TEST(DetailCopyText, LinesOfBothRoots) {
  TempFiles files;
  const std::wstring folder = files.Folder(L"data");
  const std::wstring file = files.File(L"bar.dll");
  struct Case {
    const char* name;
    std::vector<std::wstring> files;
    std::vector<std::wstring> registries;
    std::wstring expected;
  };
  // Each expected text is a counted heading, one line per entry, an empty line, then the same for
  // the registry. In the last case the 2048 and 2050 character strings drop out, leaving one
  // directory, one file and one registry entry.
  const Case cases[] = {
      {"one file, no registry entries", {file}, {},
       L"---安装文件（0个目录，1个文件）---\n" + file + L"\n\n---注册表信息（0个项目）---\n"},
      {"trimmed entries of both kinds",
       {L" " + folder + L" ", L"\t" + file},
       {L"  HKLM\\SOFTWARE\\Bar  ", L"HKCU\\Software\\Bar"},
       L"---安装文件（1个目录，1个文件）---\n" + folder + L"\n" + file +
           L"\n\n---注册表信息（2个项目）---\nHKLM\\SOFTWARE\\Bar\nHKCU\\Software\\Bar\n"},
      {"nothing listed", {}, {}, L"---安装文件（0个目录，0个文件）---\n\n---注册表信息（0个项目）---\n"},
      {"an engine string of 2048 characters is neither listed nor counted",
       {file, std::wstring(2048, L'x'), folder},
       {std::wstring(2050, L'k'), L"HKCR\\CLSID\\{1}"},
       L"---安装文件（1个目录，1个文件）---\n" + file + L"\n" + folder +
           L"\n\n---注册表信息（1个项目）---\nHKCR\\CLSID\\{1}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plug-in keeps a bare pointer to the entry, which is therefore declared before the dialog
    // and outlives it.
    FakePluginEntry entry;
    entry.lists["Files"] = c.files;
    entry.lists["Registries"] = c.registries;
    PluginItem plugin;
    plugin.entry = &entry;
    CDlgPluginDetailInfo dialog(EmptyConfig());
    dialog.SetPlugin(plugin);
    EXPECT_EQ(dialog.BuildCopyText(), c.expected);
  }
}

class DetailCopyTest : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, so no dialog is started without the kit.
  void SetUp() override { ASSERT_NE(services::Kit(), nullptr); }
  UiThread ui;
  TempFiles files;
};

TEST_F(DetailCopyTest, CopyPlacesTheTextThenSaysSo) {
  const std::wstring file = files.File(L"copy.dll");
  FakePluginEntry entry;
  entry.lists["Files"] = {file};
  entry.lists["Registries"] = {L"HKLM\\SOFTWARE\\Copy"};
  PluginItem plugin;
  plugin.title = L"复制";
  plugin.entry = &entry;
  // A known text beforehand ensures that a match later on comes from this copy and not from an
  // earlier one.
  ASSERT_TRUE(PutClipboardText(L"before"));

  CDlgPluginDetailInfo dialog(SharedConfig());
  dialog.SetPlugin(plugin);
  std::wstring boxText, clipboardWhileBox, clipboardAfter;
  bool boxShown = false, boxClosedByEnter = false;
  ModalDriver driver(ui, kDetailCaption, [&](HWND d) {
    // Posted, because the command opens a modal box and a sent message would not return before the
    // box closed.
    PostCommand(d, IDC_DETAIL_COPY);
    // The box has the same caption as the dialog; the owner `d` is what tells them apart.
    HWND box = WaitForDialog(ui.Id(), d, kDetailCaption);
    boxShown = box != nullptr;
    if (box) {
      boxText = fw::GetWindowTextString(::GetDlgItem(box, 1100));
      // Another program can read the text while the box is still up.
      ReadClipboardText(clipboardWhileBox);
      // The box keeps its keys: Enter presses its button.
      PostKey(FocusOf(ui.Id()), VK_RETURN);
      boxClosedByEnter = WaitUntil([box] { return !::IsWindow(box); });
    }
    ReadClipboardText(clipboardAfter);
    SendCommand(d, IDC_DETAIL_CLOSE);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  // The driver thread writes the captured variables, so they are compared only after it has
  // finished.
  driver.Join();

  const std::wstring expected = L"---安装文件（0个目录，1个文件）---\n" + file +
                                L"\n\n---注册表信息（1个项目）---\nHKLM\\SOFTWARE\\Copy\n";
  // Without a box the remaining comparisons would say nothing, so the test stops here.
  ASSERT_TRUE(boxShown);
  EXPECT_EQ(boxText, kCopiedText);
  EXPECT_EQ(clipboardWhileBox, expected);
  EXPECT_TRUE(boxClosedByEnter);
  EXPECT_EQ(clipboardAfter, expected);
}

TEST_F(DetailCopyTest, BusyClipboardCopiesNothingAndSaysNothing) {
  FakePluginEntry entry;
  entry.lists["Files"] = {files.File(L"busy.dll")};
  PluginItem plugin;
  plugin.entry = &entry;
  ASSERT_TRUE(PutClipboardText(L"kept"));

  CDlgPluginDetailInfo dialog(SharedConfig());
  dialog.SetPlugin(plugin);
  bool held = false;
  HWND box = nullptr;
  std::wstring clipboard;
  ModalDriver driver(ui, kDetailCaption, [&](HWND d) {
    // The driver thread holds the clipboard open while the dialog's thread handles the copy
    // command.
    held = ::OpenClipboard(nullptr) != FALSE;
    PostCommand(d, IDC_DETAIL_COPY);
    // Returns once the command has been handled. Had a box opened, its own message loop would have
    // run the flush function, and the search below would find it.
    ui.Flush();
    box = FindDialog(ui.Id(), d, L"");
    // Released on the thread that opened it, and before the read, which has to open the clipboard
    // itself.
    if (held) ::CloseClipboard();
    ReadClipboardText(clipboard);
    SendCommand(d, IDC_DETAIL_CLOSE);
  });
  dialog.DoModal();
  driver.Join();
  // If the clipboard was not really held, the missing box would prove nothing.
  ASSERT_TRUE(held);
  EXPECT_EQ(box, nullptr) << "no box when nothing was copied";
  EXPECT_EQ(clipboard, L"kept");
}
