// Where the secondary dialogs open (centred over the page, kept on the screen), and the confirm
// dialog's texts shown whole, wrapped, however long the engine's message.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/ConfirmDlg.h"
#include "dialogs/DlgPluginDetailInfo.h"
#include "dialogs/DlgPluginTrusted.h"
#include "dialogs/DlgVote.h"
#include "framework/Handles.h"
#include "framework/Text.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "tests/dialogs_detail/DialogTestSupport.h"

using namespace dialogtest;

namespace {

constexpr wchar_t kConfirmCaption[] = L"插件清理";
constexpr wchar_t kVoteCaption[] = L"投票位置";
// The confirmation of the sample plug-ins, and one three times as long.
constexpr wchar_t kSampleConfirm[] =
    L"逸帆购物助手正被其他程序使用。清理后，与之配套的比价服务也将无法使用，是否继续修复？";

// The screen area without the taskbar, on the monitor nearest the window. The initialiser fills in
// the structure's size, without which GetMonitorInfoW fails.
RECT WorkArea(HWND window) {
  MONITORINFO info{sizeof(info)};
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

RECT WindowRectOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

// A stand-in for the page: a visible top-level window at a given place.
class Anchor {
 public:
  // Takes edges, not a size: {100, 100, 980, 700} makes a window 880 wide and 600 high.
  explicit Anchor(RECT at) {
    window_ = ::CreateWindowExW(0, L"STATIC", L"页面", WS_POPUP | WS_VISIBLE, at.left, at.top, at.right - at.left,
                                at.bottom - at.top, nullptr, nullptr, nullptr, nullptr);
  }
  // DestroyWindow works only on the thread that created the window, so an Anchor has to be made
  // and dropped on the same thread.
  ~Anchor() { ::DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// The trace of the centring test prints the kind as a number: 0 detail, 1 trusted, 2 vote, 3
// confirm.
enum class Kind { kDetail, kTrusted, kVote, kConfirm };

class PlacementTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no dialog is measured without the
  // kit.
  void SetUp() override { ASSERT_NE(services::Kit(), nullptr) << "the kit belongs beside the test program"; }

  // Shows a dialog of `kind` for the page `page`; `script` sees it once it is up.
  void Show(Kind kind, HWND page, std::function<void(HWND)> script) {
    auto run = [&](const wchar_t* caption, const std::function<void()>& modal) {
      // The driver has to exist before modal() is called, because that call does not return until
      // the dialog has ended.
      ModalDriver driver(
          ui, caption,
          [&](HWND dialog) {
            script(dialog);
            // Posted after the script, so a script passed to Show need not close the dialog
            // itself.
            PostCommand(dialog, IDCANCEL);
          },
          kind == Kind::kConfirm ? page : nullptr);
      modal();
      driver.Join();
      EXPECT_TRUE(driver.Found()) << fw::ToUtf8(caption);
    };
    PluginItem plugin;
    plugin.title = L"插件";
    // Declared outside the switch so that both lists outlive the trusted dialog, which works on
    // the caller's trusted list.
    std::vector<PluginItem> trusted, scanned;
    switch (kind) {
      case Kind::kDetail:
        run(kDetailCaption, [&] {
          dialogs::CDlgPluginDetailInfo dialog(SharedConfig());
          dialog.SetPlugin(plugin);
          dialog.CentreOver(page);
          dialog.DoModal();
        });
        break;
      case Kind::kTrusted:
        run(kTrustedCaption, [&] {
          dialogs::CDlgPluginTrusted dialog(SharedConfig());
          dialog.SetNotifyWindow(page);
          dialog.CentreOver(page);
          dialog.SetTrustedList(trusted);
          dialog.SetScanList(scanned);
          dialog.DoModal();
        });
        break;
      case Kind::kVote:
        run(kVoteCaption, [&] {
          dialogs::CDlgVote dialog(SharedConfig());
          dialog.SetCaption(kVoteCaption);
          dialog.CentreOver(page);
          dialog.DoModal();
        });
        break;
      case Kind::kConfirm:
        run(kConfirmCaption, [&] {
          dialogs::CConfirmDlg dialog(page);
          dialog.SetTexts(kSampleConfirm, L"查看卸载说明", L"C:\\a.txt");
          dialog.Show();
        });
        break;
    }
  }

  UiThread ui;
};

TEST_F(PlacementTest, DialogsOpenCentredOverThePageAndOnTheScreen) {
  // Used only to pick the monitor whose work area the page positions are derived from.
  Anchor probe({0, 0, 10, 10});
  const RECT work = WorkArea(probe.get());
  const int w = work.right - work.left, h = work.bottom - work.top;
  const struct {
    const char* where;
    RECT page;
    bool centred;  // else pushed back onto the screen
  } pages[] = {
      {"page in the middle", {work.left + w / 4, work.top + h / 5, work.left + w / 4 + 880, work.top + h / 5 + 600}, true},
      {"page past the right bottom corner", {work.right - 200, work.bottom - 150, work.right + 700, work.bottom + 450}, false},
  };
  for (Kind kind : {Kind::kDetail, Kind::kTrusted, Kind::kVote, Kind::kConfirm}) {
    for (const auto& p : pages) {
      SCOPED_TRACE(testing::Message() << "dialog " << static_cast<int>(kind) << ", " << p.where);
      Anchor page(p.page);
      RECT at{};
      Show(kind, page.get(), [&](HWND dialog) { ui.Run([&] { at = WindowRectOf(dialog); }); });
      // The rectangle is still all zero if the script never ran; stopping here avoids misleading
      // position failures below.
      ASSERT_GT(at.right - at.left, 0);
      if (p.centred) {
        // With a work area of 1920 by 1040 at the origin the page is {480, 208, 1360, 808}, so its
        // centre is (920, 508). The tolerance of 1 absorbs the halving of odd sizes.
        EXPECT_NEAR((at.left + at.right) / 2, (p.page.left + p.page.right) / 2, 1);
        EXPECT_NEAR((at.top + at.bottom) / 2, (p.page.top + p.page.bottom) / 2, 1);
      } else {
        // In the same work area this page is {1720, 890, 2620, 1490} with its centre at (2170,
        // 1190), off the screen. The dialog must then end flush with the right and bottom edges.
        EXPECT_EQ(at.right, work.right);
        EXPECT_EQ(at.bottom, work.bottom);
      }
      // Holds for both pages: pushing a dialog back from one edge must not carry it over the
      // opposite one.
      EXPECT_GE(at.left, work.left);
      EXPECT_GE(at.top, work.top);
    }
  }
}

// What a control needs to show its text whole in its own font: wrapped at its width, or on one line.
SIZE Needed(HWND control, bool wrapped) {
  RECT client{};
  ::GetClientRect(control, &client);
  fw::WindowDc dc(control);
  // DrawTextW measures with the font selected in the device context, so without this the size
  // would be that of the default font.
  fw::SelectObjectScope font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  const std::wstring text = fw::GetWindowTextString(control);
  // When wrapping, DrawTextW breaks lines at this width and extends the bottom; it widens the
  // rectangle only for a word that does not fit. On a single line it sets the right edge itself,
  // so 0 will do.
  RECT r{0, 0, wrapped ? client.right : 0, 0};
  ::DrawTextW(dc.get(), text.c_str(), -1, &r, DT_CALCRECT | DT_EXPANDTABS | (wrapped ? DT_WORDBREAK : DT_SINGLELINE));
  return {r.right, r.bottom};
}

// The height of what the control paints of itself: from its first to its last row with ink.
int InkHeight(HWND control) {
  RECT client{};
  ::GetClientRect(control, &client);
  BITMAPINFO info{};
  // The negative height puts the top row first in memory, and 32 bits per pixel leave no padding
  // between rows. That is why y * client.right + x finds a pixel below.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), client.right, -client.bottom, 1, 32, BI_RGB};
  void* bits = nullptr;
  fw::WindowDc screen(control);
  fw::MemoryDc dc(::CreateCompatibleDC(screen.get()));
  fw::Bitmap bitmap(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // A height of 0 fails the caller's check, as the needed height less one line is never below 0
  // for a message with text.
  if (!bitmap || !bits) return 0;
  fw::SelectObjectScope use(dc.get(), bitmap.get());
  ::SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT | PRF_ERASEBKGND);
  const auto* pixels = static_cast<const uint32_t*>(bits);
  // The control is asked to erase its background first, so this corner pixel has the background
  // colour as long as no text reaches it.
  const uint32_t background = pixels[0];
  int first = -1, last = -1;
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x)
      if (pixels[y * client.right + x] != background) {
        // One differing pixel marks the row as inked, so the inner loop stops there. Ink from row
        // 3 to row 18 gives 18 - 3 + 1 = 16.
        if (first < 0) first = y;
        last = y;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

TEST_F(PlacementTest, ConfirmationTextsShowWhole) {
  const std::wstring sample = kSampleConfirm;
  const struct {
    std::wstring text, linkCaption;
  } cases[] = {
      {sample, L"查看卸载说明"},
      {sample + L"\r\n" + sample + L" " + sample, L"查看卸载说明"},
      {sample, L""},
      {L"", L""},
  };
  Anchor page({100, 100, 980, 700});
  for (const auto& c : cases) {
    SCOPED_TRACE(fw::ToUtf8(c.text) + " / " + fw::ToUtf8(c.linkCaption));
    ModalDriver driver(ui, kConfirmCaption, [&](HWND dialog) {
      ui.Run([&] {
        RECT client{};
        ::GetClientRect(dialog, &client);
        HWND message = ::GetDlgItem(dialog, IDC_CONFIRM_TEXT);
        EXPECT_EQ(fw::GetWindowTextString(message), c.text);
        std::vector<std::pair<HWND, bool>> shown{{message, true},
                                                 {::GetDlgItem(dialog, IDC_CONFIRM_REPAIR), false},
                                                 {::GetDlgItem(dialog, IDC_CONFIRM_TRUST), false}};
        HWND link = ::GetDlgItem(dialog, IDC_CONFIRM_LINK);
        // An empty caption must hide the link, and a hidden link is left out of the size checks.
        EXPECT_EQ(::IsWindowVisible(link) != 0, !c.linkCaption.empty());
        if (!c.linkCaption.empty()) shown.push_back({link, false});
        // Set from the message, which therefore has to stay first in the list; the controls after
        // it are compared with its bottom edge.
        RECT previousBottom{};
        for (const auto& [control, wrapped] : shown) {
          RECT r{};
          ::GetClientRect(control, &r);
          const SIZE needed = Needed(control, wrapped);
          EXPECT_LE(needed.cx, r.right) << "control " << ::GetDlgCtrlID(control);
          EXPECT_LE(needed.cy, r.bottom) << "control " << ::GetDlgCtrlID(control);
          EXPECT_TRUE(::IsWindowVisible(control));
          // Every line of the message is painted, not one line of it cut at both ends.
          if (control == message && !c.text.empty()) {
            TEXTMETRICW metrics{};
            fw::WindowDc dc(control);
            fw::SelectObjectScope font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
            ::GetTextMetricsW(dc.get(), &metrics);
            // Ink is a little shorter than the measured text, so one line of slack is allowed.
            // With lines of 16 pixels, three lines need 48 and the ink must exceed 32, which a
            // single painted line cannot reach.
            EXPECT_GT(InkHeight(control), needed.cy - metrics.tmHeight) << "lines painted";
          }
          // Starts in screen coordinates; mapping both corners to the dialog makes them comparable
          // with its client rectangle.
          RECT inDialog = WindowRectOf(control);
          ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&inDialog), 2);
          EXPECT_GE(inDialog.left, 0);
          EXPECT_GE(inDialog.top, 0);
          EXPECT_LE(inDialog.right, client.right) << "control " << ::GetDlgCtrlID(control);
          EXPECT_LE(inDialog.bottom, client.bottom) << "control " << ::GetDlgCtrlID(control);
          if (control == message) previousBottom = inDialog;
          else EXPECT_LE(previousBottom.bottom, inDialog.top) << "the message runs into control " << ::GetDlgCtrlID(control);
        }
      });
      PostCommand(dialog, IDCANCEL);
    }, page.get());
    dialogs::CConfirmDlg dialog(page.get());
    dialog.SetTexts(c.text, c.linkCaption, L"C:\\a.txt");
    dialog.Show();
    driver.Join();
    // The checks above sit in the script, so a dialog that was never found would otherwise let the
    // case pass unchecked.
    ASSERT_TRUE(driver.Found());
  }
}

}  // namespace
