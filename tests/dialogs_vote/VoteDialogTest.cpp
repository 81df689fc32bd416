// The vote dialog run modally, as the page runs it: online it shows the browser over its client
// area and asks the vote page of a loopback server; offline it shows the configured notice; the
// keys it swallows; and what is left after its window is gone.
#include <gtest/gtest.h>

#include <functional>

#include "dialogs/DlgVote.h"
#include "dialogs/NetworkState.h"
#include "framework/ComPtr.h"
#include "framework/Text.h"
#include "services/SuiteServices.h"
#include "tests/dialogs_vote/LoopbackServer.h"
#include "tests/dialogs_vote/VoteTestSupport.h"
#include "tests/uikit/TestFiles.h"

namespace {

using namespace std::chrono_literals;

// Differs from IDCANCEL and IDOK, so a test that compares the result can tell a run cut off by its
// limit from one that ended by a step or a key.
constexpr INT_PTR kTimedOut = 999;

// Runs `dialog` modally. `step` is called on every tick of a thread timer, inside the dialog's own
// message loop, once the dialog window exists; when it answers true the dialog is ended with
// IDCANCEL. After `limit` the dialog is ended with kTimedOut.
INT_PTR RunModal(dialogs::CDlgVote& dialog, std::function<bool(HWND)> step, std::chrono::milliseconds limit) {
  // Lives on RunModal's stack; the timer callback reaches it through `current`.
  struct Run {
    dialogs::CDlgVote* dialog;
    std::function<bool(HWND)> step;
    std::chrono::steady_clock::time_point deadline;
    bool ended = false;
  };
  // A timer procedure gets no user pointer, so the run is handed over here. The timer fires on the
  // thread that set it, hence one slot per thread, and runs on one thread must not be nested.
  static thread_local Run* current = nullptr;
  Run run{&dialog, std::move(step), std::chrono::steady_clock::now() + limit};
  current = &run;
  struct Tick {
    static void CALLBACK Proc(HWND, UINT, UINT_PTR, DWORD) {
      Run* r = current;
      // Ticks can come before the window exists, and after EndDialog while the modal loop is still
      // unwinding; both are passed over.
      if (!r || r->ended || !r->dialog->Hwnd()) return;
      // The deadline is tested before the step, so a step that would succeed on a tick past the
      // limit is not called and the run counts as timed out.
      if (std::chrono::steady_clock::now() >= r->deadline) {
        // Set before EndDialog, so that no later tick calls the step or ends the dialog a second
        // time.
        r->ended = true;
        r->dialog->EndDialog(kTimedOut);
      } else if (r->step(r->dialog->Hwnd())) {
        r->ended = true;
        r->dialog->EndDialog(IDCANCEL);
      }
    }
  };
  // Without a window the system picks the timer id and ignores the one passed; KillTimer needs the
  // returned one. The ticks arrive as messages, so they run only while DoModal pumps them.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &Tick::Proc);
  const INT_PTR result = dialog.DoModal(nullptr);
  ::KillTimer(nullptr, timer);
  // `run` goes out of scope on return; a tick dispatched by a later message loop then finds null
  // and does nothing.
  current = nullptr;
  return result;
}

// `texts` is pasted in as markup, so it must be well-formed XML or empty. The 300 by 420 of the
// window item is the size the online test expects.
std::wstring ConfigFile(const std::wstring& texts) {
  return L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Brambix><UIConfig><Text>" + texts +
         L"</Text><Win><WinItem Used=\"1\" Name=\"PluginVote\" IconName=\"\" CaptionName=\"VoteCaption\" "
         L"Width=\"300\" Height=\"420\"/></Win></UIConfig></Brambix>";
}

// Name and value are not escaped: a quote, an ampersand or a "<" in them would break the document.
std::wstring TextItem(const std::wstring& name, const std::wstring& value) {
  return L"<TextItem Used=\"1\" Name=\"" + name + L"\" Type=\"string\" Value=\"" + value + L"\"/>";
}

// The window's own visibility (the dialog itself may not be shown yet at the first tick).
bool HasVisibleStyle(HWND window) { return (::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0; }

// Looks among the direct children only; null means that no browser host was made.
HWND HostWindowOf(HWND dialog) { return ::FindWindowExW(dialog, nullptr, L"AtlAxWin90", nullptr); }

class VoteDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services::SetKitForTesting(&kit_);
    dialogs::SetNetworkCheckForTesting(+[] { return true; });
    // The title holds one character for each rule of the encoding: the blank becomes "+", U+FF0C
    // becomes "%FF0C" and "&" becomes "%26", giving "Foo+Bar%FF0C%26" in the addresses below.
    plugin_.title = L"Foo Bar\xFF0C&";
    plugin_.legacyId = 77;
  }
  // Withdraws the kit pointer while kit_ still exists, since the fixture is destroyed after this.
  void TearDown() override {
    dialogs::SetNetworkCheckForTesting(nullptr);
    services::SetKitForTesting(nullptr);
  }

  void LoadConfig(const std::wstring& texts) {
    const std::wstring path = folder_ / L"Brambix.xml";
    ASSERT_TRUE(testfiles::WriteUtf16(path, ConfigFile(texts)));
    // The offline test loads once per case into the same object, so the earlier case's texts are
    // dropped first.
    config_.Clear();
    ASSERT_TRUE(config_.Load(path, L"Brambix"));
  }

  votetest::RecordingKit kit_;
  testfiles::TempFolder folder_{L"vote"};
  UIConfig config_;
  PluginItem plugin_;
};

TEST_F(VoteDialogTest, OnlineShowsTheBrowserAndAsksForTheVotePage) {
  votetest::LoopbackServer server;
  ASSERT_NE(server.port(), 0);
  // The port is known only once the server has started, so the format is built at run time.
  const std::wstring format = L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/plugin/vote?name=%s";
  LoadConfig(TextItem(L"PluginVoteUrl", format));

  dialogs::CDlgVote dialog(config_);
  dialog.SetCaption(L"unused while there is a plug-in");
  dialog.SetUrlFormat(format);
  dialog.SetPlugin(&plugin_);

  // Taken while the dialog runs, because its windows are gone when DoModal returns. noticeVisible
  // starts as true so that a capture that never happened fails the check.
  struct Seen {
    std::wstring caption;
    RECT window{}, client{}, host{};
    bool noticeVisible = true;
    bool browserCreated = false;
    HWND hostWindow = nullptr, browserWindow = nullptr;
    bool sinkConnected = false;
  } seen;
  bool captured = false;
  const INT_PTR result = RunModal(
      dialog,
      [&](HWND window) {
        // The first tick takes the snapshot; later ticks just wait for the server's thread to
        // record a request.
        if (!captured) {
          captured = true;
          seen.caption = fw::GetWindowTextString(window);
          ::GetWindowRect(window, &seen.window);
          ::GetClientRect(window, &seen.client);
          seen.noticeVisible = HasVisibleStyle(dialog.Notice());
          seen.browserCreated = dialog.IsBrowserCreated();
          seen.hostWindow = HostWindowOf(window);
          // The host's rectangle comes in screen coordinates and is mapped to the dialog's client
          // area, where the margins are measured.
          if (seen.hostWindow) {
            ::GetWindowRect(seen.hostWindow, &seen.host);
            ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&seen.host), 2);
            seen.browserWindow = ::GetWindow(seen.hostWindow, GW_CHILD);
          }
          seen.sinkConnected = dialog.BrowserHost().IsSinkConnected();
        }
        return server.RequestCount() > 0;
      },
      60s);
  // Must stop the test on a timeout: Requests()[0] below needs at least one recorded line.
  ASSERT_EQ(result, IDCANCEL) << "the vote page was never asked for";

  // The caption carries the title as it is, unlike the address, where it is encoded.
  EXPECT_EQ(seen.caption, L"投票-Foo Bar\xFF0C&");
  EXPECT_EQ(seen.window.right - seen.window.left, 300);
  EXPECT_EQ(seen.window.bottom - seen.window.top, 420);
  EXPECT_FALSE(seen.noticeVisible);
  EXPECT_TRUE(seen.browserCreated);
  ASSERT_NE(seen.hostWindow, nullptr);
  EXPECT_NE(seen.browserWindow, nullptr) << "the control's window lives in the host";
  EXPECT_TRUE(seen.sinkConnected);
  // The client area less 2 pixels left, right and bottom and 26 at the top.
  EXPECT_EQ(seen.host.left, 2);
  EXPECT_EQ(seen.host.top, 26);
  EXPECT_EQ(seen.host.right, seen.client.right - 2);
  EXPECT_EQ(seen.host.bottom, seen.client.bottom - 2);

  const std::string request = server.Requests()[0];
  // rfind from position 0 can match only at the start, so this is a prefix test; the minor HTTP
  // version is left open.
  EXPECT_EQ(request.rfind("GET /plugin/vote?name=Foo+Bar%FF0C%26&id=77&lang=chs HTTP/1.", 0), 0u) << request;

  // The kit: the notice as kind 9, the dialog itself skinned, its settings object given 1.
  ASSERT_EQ(kit_.skinned.size(), 2u);
  EXPECT_EQ(kit_.skinned[0].kind, 9);
  EXPECT_EQ(kit_.skinned[1].kind, 0);
  ASSERT_EQ(kit_.settingsAsked.size(), 1u);
  EXPECT_EQ(kit_.settingsAsked[0].kind, 10000);
  EXPECT_EQ(kit_.skin.values, std::vector<int>{1});

  // The window's destruction disconnected the sink, released the browser and removed the host.
  EXPECT_FALSE(dialog.IsBrowserCreated());
  EXPECT_FALSE(dialog.BrowserHost().IsSinkConnected());
  EXPECT_EQ(dialog.BrowserHost().Browser(), nullptr);
  EXPECT_EQ(dialog.BrowserHost().HostWindow(), nullptr);
  // The saved handle value is checked itself, as the host object has already forgotten its window.
  EXPECT_FALSE(::IsWindow(seen.hostWindow));
  // AddRef answers the new count, so 2 means that one reference was held before the call; the
  // Release below gives the extra one back.
  EXPECT_EQ(dialog.BrowserHost().AddRef(), 2u) << "no reference left with the browser";
  dialog.BrowserHost().Release();
}

TEST_F(VoteDialogTest, OfflineShowsTheNoticeAndNoBrowser) {
  // Replaces the online answer that SetUp installed.
  dialogs::SetNetworkCheckForTesting(+[] { return false; });
  struct Case {
    const char* name;
    std::wstring texts;
    std::wstring notice;
  };
  const Case cases[] = {
      {"configured text", TextItem(L"CanNotConnectInternetPrompt", L"没有网络"), L"没有网络"},
      {"no configured text", L"", L"网络连接异常，请您检查网络！"},
  };
  for (const Case& c : cases) {
    LoadConfig(c.texts);
    dialogs::CDlgVote dialog(config_);
    dialog.SetUrlFormat(L"http://127.0.0.1:1/v?n=%s");
    dialog.SetPlugin(&plugin_);
    // Both start as the opposite of what is expected, so a step that never ran cannot pass.
    bool noticeVisible = false, anyHost = true;
    std::wstring notice;
    const INT_PTR result = RunModal(
        dialog,
        [&](HWND window) {
          noticeVisible = HasVisibleStyle(dialog.Notice());
          notice = fw::GetWindowTextString(dialog.Notice());
          anyHost = HostWindowOf(window) != nullptr;
          return true;
        },
        60s);
    EXPECT_EQ(result, IDCANCEL) << c.name;
    EXPECT_TRUE(noticeVisible) << c.name;
    EXPECT_EQ(notice, c.notice) << c.name;
    EXPECT_FALSE(anyHost) << c.name;
    EXPECT_FALSE(dialog.IsBrowserCreated()) << c.name;
  }
}

TEST_F(VoteDialogTest, WithoutAPluginTheGivenCaptionShowsAndNothingIsAsked) {
  dialogs::SetNetworkCheckForTesting(+[] { return false; });
  LoadConfig(L"");
  dialogs::CDlgVote dialog(config_);
  dialog.SetCaption(L"插件投票");
  dialog.SetUrlFormat(L"http://127.0.0.1:1/v?n=%s");
  // A format alone is not enough: without a plug-in the address is empty.
  EXPECT_EQ(dialog.VoteAddress(), L"");
  std::wstring caption;
  RunModal(
      dialog,
      [&](HWND window) {
        caption = fw::GetWindowTextString(window);
        return true;
      },
      60s);
  EXPECT_EQ(caption, L"插件投票");
}

TEST_F(VoteDialogTest, AddressCarriesTheModulesLanguage) {
  LoadConfig(L"");
  dialogs::CDlgVote dialog(config_);
  dialog.SetPlugin(&plugin_);
  dialog.SetUrlFormat(L"http://vote/v?n=%s");
  EXPECT_EQ(dialog.VoteAddress(), L"http://vote/v?n=Foo+Bar%FF0C%26&id=77&lang=chs");
  // The language is set outside the dialog, and the same dialog follows it on the next call, so
  // the address is worked out anew each time.
  services::SetLanguageName(L"cht");
  EXPECT_EQ(dialog.VoteAddress(), L"http://vote/v?n=Foo+Bar%FF0C%26&id=77&lang=cht");
  // Put back to empty, which gave "chs" above, so that later tests do not inherit "cht".
  services::SetLanguageName(L"");
  dialog.SetUrlFormat(L"");
  EXPECT_EQ(dialog.VoteAddress(), L"");
}

TEST_F(VoteDialogTest, TabEnterAndSpaceNeverReachTheDialog) {
  dialogs::SetNetworkCheckForTesting(+[] { return false; });
  LoadConfig(L"");
  dialogs::CDlgVote dialog(config_);
  dialog.SetPlugin(&plugin_);
  // The keys are posted on the first tick and Escape on the tenth, some 270 ms later at 30 ms a
  // tick, which leaves the loop time to handle the keys first.
  int ticks = 0;
  const INT_PTR result = RunModal(
      dialog,
      [&](HWND window) {
        // Enter would press the (missing) default button and end the dialog with IDOK.
        if (++ticks == 1)
          for (WPARAM key : {VK_TAB, VK_RETURN, VK_SPACE}) {
            ::PostMessageW(window, WM_KEYDOWN, key, 1);
            ::PostMessageW(dialog.Notice(), WM_KEYDOWN, key, 1);
          }
        // Escape is not swallowed: it ends the dialog the usual way.
        if (ticks == 10) ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 1);
        // The step never ends the run itself, so IDCANCEL below can come only from the dialog:
        // Enter getting through would give IDOK, and a lost Escape kTimedOut.
        return false;
      },
      60s);
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
