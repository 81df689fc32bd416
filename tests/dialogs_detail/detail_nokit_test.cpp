// The detail dialog where the suite's UI kit is missing (no Skivra.dll beside the program): the
// copy still happens, and no box says so.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialogs/DlgPluginDetailInfo.h"
#include "framework/Text.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "tests/classification/FakePluginEntry.h"
#include "tests/dialogs_detail/DialogTestSupport.h"

using namespace dialogtest;

// Runs the plug-in detail dialog modally in a process where services::Kit() returns null, and
// checks that the copy command still fills the clipboard without a second dialog opening. The
// driver's script reads the heading, posts the copy command, looks for a box, reads the clipboard
// and closes the dialog. The captured locals are compared after Join, when the script is done with
// them. The one registry entry and the absent "Files" list explain the counts 0 and 1 in the
// copied text.
TEST(DetailWithoutKit, CopiesWithoutABox) {
  ASSERT_EQ(services::Kit(), nullptr) << "this program runs where there is no kit";
  FakePluginEntry entry;
  entry.lists["Registries"] = {L"HKLM\\SOFTWARE\\NoKit"};
  PluginItem plugin;
  plugin.title = L"无皮肤";
  plugin.entry = &entry;
  dialogs::CDlgPluginDetailInfo dialog(EmptyConfig());
  dialog.SetPlugin(plugin);

  UiThread ui;
  HWND box = nullptr;
  std::wstring clipboard, heading;
  ModalDriver driver(ui, L"", [&](HWND d) {
    ui.Run([&] { heading = fw::GetWindowTextString(::GetDlgItem(d, IDC_DETAIL_HEADING)); });
    PostCommand(d, IDC_DETAIL_COPY);
    ui.Flush();
    box = FindDialog(ui.Id(), d, L"");
    ReadClipboardText(clipboard);
    SendCommand(d, IDC_DETAIL_CLOSE);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  driver.Join();
  EXPECT_EQ(heading, L"以下是插件 \"无皮肤\" 的详细信息：");
  EXPECT_EQ(box, nullptr);
  EXPECT_EQ(clipboard, L"---安装文件（0个目录，0个文件）---\n\n---注册表信息（1个项目）---\nHKLM\\SOFTWARE\\NoKit\n");
}
