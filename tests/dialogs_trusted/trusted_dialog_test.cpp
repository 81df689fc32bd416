// The trusted plug-ins dialog on its real template with the stand-in UI kit: the list sorted by
// trust time, the untrust button following the check boxes, removing trusts (refusals, rows
// without trust, the scan's record handed back, a page that is gone), the last column, the keys.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DlgPluginTrusted.h"
#include "framework/Controls.h"
#include "framework/Text.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"
#include "tests/dialogs_detail/DialogTestSupport.h"
#include "tests/dialogs_trusted/TrustedTestSupport.h"

using dialogs::CDlgPluginTrusted;
using namespace dialogtest;

namespace {

// Plays the user against the trusted plug-ins dialog and checks its rows, the records sent to the
// page and the calls made on the trust objects. A test fills trusted and, where needed, scanned;
// Show then runs the dialog modally while the script ticks rows and sends commands, and the
// captured values are checked once it returns. The dialog sorts and shrinks the trusted list
// itself, so Show keeps a copy in original for later lookups. Rows stand in the reverse of the
// sorted list, so row 0 is its last record.
std::wstring CountTitle(int n) {
  return L"您已经信任了 " + std::to_wstring(n) + L" 款插件，您随时可以取消已信任的插件";
}

class TrustedDialogTest : public ::testing::Test {
 protected:
  // Failing fatally here skips the test body, which expects the kit's settings on the windows.
  void SetUp() override { ASSERT_NE(services::Kit(), nullptr) << "the kit belongs beside the test program"; }

  // A trusted record as the facade's LoadTrusted makes it: category 1, score 0, its own trust.
  PluginItem Trusted(const std::wstring& title, const std::wstring& time, const std::wstring& description = L"说明") {
    // The fixture owns the trust object and the record has a bare pointer to it. Holding it by
    // unique_ptr keeps its address fixed when the vector grows, so earlier records stay valid.
    safes.push_back(std::make_unique<FakeSafeEntry>());
    PluginItem r;
    r.title = title;
    r.description = description;
    r.company = title + L" 公司";
    r.trustTime = time;
    r.safeEntry = safes.back().get();
    return r;
  }
  // Five records whose sorted order is the order given; shown reversed: E, D, C, B, A.
  void FiveTrusted() {
    const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E"};
    // The times differ in one digit, 2010.1.1 to 2010.1.5, so their text order is the order of the
    // names. The trust objects are made in the same order when safes starts empty, which makes
    // safes[3] the one for D.
    for (int i = 0; i < 5; ++i) trusted.push_back(Trusted(names[i], L"2010.1." + std::to_wstring(i + 1) + L" 8:00"));
  }
  // Searches the copy made before the dialog ran, because an untrusted record has left the trusted
  // list by then. The result is null for an unknown title or a record whose trust was cleared
  // beforehand, so callers that use it directly must ask for a record with a trust.
  FakeSafeEntry* SafeOf(const std::wstring& title) {
    for (auto& s : safes)
      for (const PluginItem& r : original)
        if (r.title == title && r.safeEntry == s.get()) return s.get();
    return nullptr;
  }

  // Shows the dialog as the page does while `script` plays the user; the dialog's result.
  INT_PTR Show(std::function<void(HWND)> script, bool setList = true) {
    // Has to come before DoModal, which reorders the list and removes records from it.
    original = trusted;
    CDlgPluginTrusted dialog(SharedConfig());
    // A handle set by the test wins, even one whose window no longer exists.
    dialog.SetNotifyWindow(notify ? notify : page.Hwnd());
    // Skipping this call tests a dialog that was never given a list.
    if (setList) dialog.SetTrustedList(trusted);
    dialog.SetScanList(scanned);
    ModalDriver driver(ui, kTrustedCaption, std::move(script));
    const INT_PTR result = dialog.DoModal();
    driver.Join();
    // Read while the dialog object still exists; it goes away when Show returns.
    untrusted = dialog.UntrustedCount();
    return result;
  }

  // Runs on the dialog's thread.
  void Tick(HWND dialog, int row, bool checked) {
    // The row is the one on the screen: with the five records, row 0 is E and row 4 is A.
    ui.Run([&] {
      fw::CListCtrl list;
      list.Attach(::GetDlgItem(dialog, IDC_TRUSTED_LIST));
      list.SetCheck(row, checked);
    });
  }
  bool UntrustEnabled(HWND dialog) { return ::IsWindowEnabled(::GetDlgItem(dialog, IDC_TRUSTED_UNTRUST)) != FALSE; }
  std::vector<ListRow> Rows(HWND dialog) {
    std::vector<ListRow> rows;
    // Fills a local by reference, so this relies on Run returning after the lambda has finished.
    ui.Run([&] { rows = RowsOf(::GetDlgItem(dialog, IDC_TRUSTED_LIST)); });
    return rows;
  }
  std::wstring Title(HWND dialog) {
    std::wstring title;
    ui.Run([&] { title = fw::GetWindowTextString(::GetDlgItem(dialog, IDC_TRUSTED_TITLE)); });
    return title;
  }

  UiThread ui;
  PageRecorder page;
  std::vector<std::unique_ptr<FakeSafeEntry>> safes;
  std::vector<PluginItem> trusted, scanned, original;
  // Starts at -1 so that a count never read from a dialog cannot pass for 0 removals.
  int untrusted = -1;
  HWND notify = nullptr;  // the page window given to the dialog when not the recorder's
};

}  // namespace

TEST(TrustTimeOrder, TextualWithAsciiCaseFolded) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool less;
  };
  // The first pair differs at the sixth character, '1' against '9', so October sorts before
  // September. Without folding, 'B' (66) would come before 'a' (97). Pairs that are equal after
  // folding give false both ways round, as a sort predicate must.
  const Case cases[] = {
      {L"2010.10.5 9:00", L"2010.9.30 10:05", true},  // text, not time
      {L"2010.9.30 10:05", L"2010.10.5 9:00", false},
      {L"a", L"B", true},  // folded: 'a' < 'b'
      {L"B", L"a", false},
      {L"x", L"X", false},
      {L"X", L"x", false},
      {L"", L"1", true},
      {L"2010.1.1 8:00", L"2010.1.1 8:00", false},
  };
  for (const Case& c : cases) {
    PluginItem a, b;
    a.trustTime = c.a;
    b.trustTime = c.b;
    EXPECT_EQ(dialogs::TrustTimeLess(a, b), c.less) << fw::ToUtf8(c.a) << " < " << fw::ToUtf8(c.b);
  }
}

TEST_F(TrustedDialogTest, ListsTheSortedRecordsNewestFirst) {
  // The order by text is 2010.10.5, 2010.9.30, 2011.1.1. Shown in reverse, the rows read New Year,
  // September, October, so September stands above October although it is the earlier date.
  trusted = {Trusted(L"九月插件", L"2010.9.30 10:05", L"九月"), Trusted(L"十月插件", L"2010.10.5 9:00", L"十月"),
             Trusted(L"新年插件", L"2011.1.1 0:00", L"新年")};
  std::vector<ListRow> rows;
  std::wstring title, caption, headers[4];
  DWORD extended = 0;
  int rowHeight = 0;
  bool untrustEnabled = true;
  RECT window{};
  SkivraWindowRecord listKit{}, dialogKit{};
  const INT_PTR result = Show([&](HWND d) {
    rows = Rows(d);
    title = Title(d);
    untrustEnabled = UntrustEnabled(d);
    // Everything here is read while the dialog is open, since its windows are gone once Show
    // returns.
    ui.Run([&] {
      HWND listWindow = ::GetDlgItem(d, IDC_TRUSTED_LIST);
      fw::CListCtrl list;
      list.Attach(listWindow);
      extended = list.GetExtendedStyle();
      RECT r{};
      list.GetItemRect(0, &r);
      rowHeight = r.bottom - r.top;
      HWND header = list.GetHeader();
      for (int c = 0; c < 4; ++c) {
        wchar_t text[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT;
        // The text comes back through this buffer, so pointer and capacity are set afresh for each
        // column.
        item.pszText = text;
        item.cchTextMax = 64;
        ::SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
        headers[c] = text;
      }
      caption = fw::GetWindowTextString(d);
      ::GetWindowRect(d, &window);
      QueryKit(listWindow, &listKit);
      QueryKit(d, &dialogKit);
    });
    SendCommand(d, IDC_TRUSTED_CLOSE);
  });
  EXPECT_EQ(result, 1);

  // The page's list is sorted by the time text; the rows show it the other way round.
  EXPECT_EQ(TitlesOf(trusted), (std::vector<std::wstring>{L"十月插件", L"九月插件", L"新年插件"}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(TitlesOf(rows), (std::vector<std::wstring>{L"新年插件", L"九月插件", L"十月插件"}));
  EXPECT_EQ(rows[1].cells[1], L"九月");
  EXPECT_EQ(rows[1].cells[2], L"九月插件 公司");
  EXPECT_EQ(rows[1].cells[3], L"2010.9.30 10:05");
  for (const ListRow& r : rows) EXPECT_FALSE(r.checked);
  EXPECT_EQ(title, CountTitle(3));
  EXPECT_FALSE(untrustEnabled);

  EXPECT_EQ(headers[0], L"软件名称");
  EXPECT_EQ(headers[1], L"描述");
  EXPECT_EQ(headers[2], L"公司");
  EXPECT_EQ(headers[3], L"添加时间");
  // An exact match, so an additional extended style fails the test just as a missing one does.
  EXPECT_EQ(extended, static_cast<DWORD>(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP));
  EXPECT_EQ(rowHeight, 25);
  EXPECT_EQ(caption, kTrustedCaption);
  EXPECT_EQ(window.right - window.left, kTrustedWidth);
  EXPECT_EQ(window.bottom - window.top, kTrustedHeight);

  EXPECT_EQ(dialogKit.skinKind, 0);
  EXPECT_EQ(dialogKit.value, 1);
  EXPECT_EQ(listKit.flag, 1);
  EXPECT_TRUE(listKit.hasColour);
  EXPECT_EQ(listKit.colour, static_cast<COLORREF>(0xD8E9EC));
  EXPECT_EQ(std::vector<int>(listKit.margins, listKit.margins + 4), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(TrustedDialogTest, EmptyTrustList) {
  for (bool setList : {true, false}) {
    SCOPED_TRACE(setList ? "empty list" : "no list given");
    // The starting values are ones the checks reject, so a script that never ran cannot pass.
    size_t rows = 99;
    std::wstring title;
    bool enabled = true;
    Show(
        [&](HWND d) {
          rows = Rows(d).size();
          title = Title(d);
          enabled = UntrustEnabled(d);
          // Sent although the button is disabled: the command itself must cope with having no
          // rows, and the count must stay 0.
          SendCommand(d, IDC_TRUSTED_UNTRUST);
          SendCommand(d, IDC_TRUSTED_CLOSE);
        },
        setList);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(title, CountTitle(0));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(untrusted, 0);
  }
}

TEST_F(TrustedDialogTest, UntrustButtonFollowsTheCheckBoxes) {
  FiveTrusted();
  struct Step {
    int row;
    bool checked;
    bool enabled;
  };
  // The fifth step shows that the button cannot just mirror the last change: rows 0 and 1 are
  // ticked, row 0 is cleared, and row 1 still keeps the button enabled. Clearing row 1 as well
  // disables it.
  const Step steps[] = {
      {0, true, true},  {0, false, false},                   // one row on and off again
      {0, true, true},  {1, true, true},  {0, false, true},  // another row is still ticked
      {1, false, false},
  };
  std::vector<bool> enabled;
  Show([&](HWND d) {
    for (const Step& s : steps) {
      Tick(d, s.row, s.checked);
      enabled.push_back(UntrustEnabled(d));
    }
    SendCommand(d, IDC_TRUSTED_CLOSE);
  });
  // Fatal, because the loop below uses the same index for both lists.
  ASSERT_EQ(enabled.size(), std::size(steps));
  for (size_t i = 0; i < enabled.size(); ++i) EXPECT_EQ(enabled[i], steps[i].enabled) << "step " << i;
}

TEST_F(TrustedDialogTest, ClickInACheckBoxTicksTheRow) {
  FiveTrusted();
  std::vector<ListRow> rows;
  bool enabled = false;
  Show([&](HWND d) {
    // The release is posted before the press is sent. A list view runs its own message loop inside
    // WM_LBUTTONDOWN, waiting for a drag or a release, so the release must already be queued for
    // the send to return.
    ui.Run([&] {
      HWND list = ::GetDlgItem(d, IDC_TRUSTED_LIST);
      RECT r{};
      // Row 2 is neither the first nor the last, so a tick on the wrong row would show. With the
      // box at left + 5 to left + 18 and top + 6 to top + 19, the point (11, 12) falls inside it.
      ListView_GetItemRect(list, 2, &r, LVIR_BOUNDS);
      // The list's own box: 13 pixels from left + 5, centred in the 25-pixel row.
      const LPARAM at = MAKELPARAM(r.left + 11, r.top + 12);
      ::PostMessageW(list, WM_LBUTTONUP, 0, at);
      ::SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    });
    ui.Flush();
    rows = Rows(d);
    enabled = UntrustEnabled(d);
    SendCommand(d, IDC_TRUSTED_CLOSE);
  });
  ASSERT_EQ(rows.size(), 5u);
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].checked, i == 2) << "row " << i;
  EXPECT_TRUE(enabled);
}

TEST_F(TrustedDialogTest, UntrustTwoOfFiveRows) {
  FiveTrusted();
  std::vector<ListRow> rows;
  std::wstring title;
  bool enabled = true;
  size_t receivedDuringCommand = 0;
  Show([&](HWND d) {
    Tick(d, 1, true);  // D
    Tick(d, 3, true);  // B
    SendCommand(d, IDC_TRUSTED_UNTRUST);
    // Counted as soon as the command returns, which tells a sent record from a posted one. The
    // message carries a pointer to the record, and the recorder copies it during the call.
    receivedDuringCommand = page.received.size();
    rows = Rows(d);
    title = Title(d);
    enabled = UntrustEnabled(d);
    SendCommand(d, IDC_TRUSTED_CLOSE);
  });
  EXPECT_EQ(TitlesOf(rows), (std::vector<std::wstring>{L"E", L"C", L"A"}));
  EXPECT_EQ(title, CountTitle(3));
  EXPECT_FALSE(enabled);
  // Sent while the command ran, the lower row first.
  EXPECT_EQ(receivedDuringCommand, 2u);
  // Working from the bottom up keeps the remaining indexes right: taking out row 3 (B) leaves D at
  // row 1. The other way round, row 3 would be A once D had gone.
  EXPECT_EQ(TitlesOf(page.received), (std::vector<std::wstring>{L"B", L"D"}));
  EXPECT_EQ(page.wParams, (std::vector<WPARAM>{0, 0}));
  EXPECT_EQ(page.received[0].trustTime, L"2010.1.2 8:00");
  // The scan list is empty here, so the page gets the trusted record, its trust pointer included.
  EXPECT_EQ(page.received[0].safeEntry, SafeOf(L"B"));
  EXPECT_EQ(TitlesOf(trusted), (std::vector<std::wstring>{L"A", L"C", L"E"}));
  EXPECT_EQ(untrusted, 2);
  for (const wchar_t* name : {L"B", L"D"}) EXPECT_EQ(SafeOf(name)->untrustCalls, 1);
  for (const wchar_t* name : {L"A", L"C", L"E"}) EXPECT_EQ(SafeOf(name)->untrustCalls, 0);
}

TEST_F(TrustedDialogTest, RefusedTrustAndRowWithoutTrustStayTicked) {
  FiveTrusted();
  // Cleared before Show makes its copy, so looking up E there finds no trust either.
  trusted[4].safeEntry = nullptr;            // E: no trust object (row 0)
  safes[3]->refuse = true;                   // D: the engine refuses (row 1)
  std::vector<ListRow> rows;
  bool enabled = true;
  Show([&](HWND d) {
    for (int row : {0, 1, 2}) Tick(d, row, true);  // E, D, C
    SendCommand(d, IDC_TRUSTED_UNTRUST);
    rows = Rows(d);
    enabled = UntrustEnabled(d);
    SendCommand(d, IDC_TRUSTED_CLOSE);
  });
  // Only C went, although three rows were ticked: a refusal or a missing trust leaves both the row
  // and the page's record in place.
  ASSERT_EQ(TitlesOf(rows), (std::vector<std::wstring>{L"E", L"D", L"B", L"A"}));
  EXPECT_TRUE(rows[0].checked);
  EXPECT_TRUE(rows[1].checked);
  EXPECT_FALSE(enabled) << "disabled after the command whatever the rows did";
  EXPECT_EQ(TitlesOf(page.received), (std::vector<std::wstring>{L"C"}));
  EXPECT_EQ(untrusted, 1);
  // D was asked once and refused; the refusal is not followed by another try.
  EXPECT_EQ(safes[3]->untrustCalls, 1);
  EXPECT_EQ(trusted.size(), 4u);
}

TEST_F(TrustedDialogTest, PageGetsTheScansRecordOfTheSamePlugin) {
  trusted = {Trusted(L"Toolbar", L"2010.5.1 9:00", L"search box")};
  // The first two scan records each miss in one respect, the description or the letter case of the
  // title. Both fields must match exactly, so neither may be handed back.
  PluginItem differentDescription;
  differentDescription.title = L"Toolbar";
  differentDescription.description = L"another box";
  PluginItem differentCase;
  differentCase.title = L"toolbar";
  differentCase.description = L"search box";
  PluginItem same;
  same.title = L"Toolbar";
  same.description = L"search box";
  same.score = 7.5f;
  same.cleanAdvice = kAdviceCleanNow;
  same.category = kCategoryBadTrusted;
  same.entry = reinterpret_cast<IAntiPluginEntry*>(0x1234);  // never called through
  // Matches as well but stands later in the scan list. The expected score of 7.5, not 9.0, shows
  // that the first match wins.
  PluginItem later = same;
  later.score = 9.0f;
  scanned = {differentDescription, differentCase, same, later};
  Show([&](HWND d) {
    Tick(d, 0, true);
    SendCommand(d, IDC_TRUSTED_UNTRUST);
    SendCommand(d, IDC_TRUSTED_CLOSE);
  });
  ASSERT_EQ(page.received.size(), 1u);
  const PluginItem& got = page.received[0];
  EXPECT_EQ(got.score, 7.5f);
  EXPECT_EQ(got.cleanAdvice, kAdviceCleanNow);
  EXPECT_EQ(got.category, kCategoryBadTrusted);
  EXPECT_EQ(got.entry, same.entry);
  EXPECT_EQ(got.safeEntry, nullptr) << "the scan's record, not the trusted one";
  EXPECT_TRUE(trusted.empty());
}

TEST_F(TrustedDialogTest, PageWindowGoneStillRemovesTrusts) {
  FiveTrusted();
  // Taken before Destroy, since the recorder clears its own handle when the window goes. Show
  // would otherwise pass null instead of the handle of a vanished window.
  notify = page.Hwnd();
  page.Destroy();
  ASSERT_FALSE(::IsWindow(notify));
  std::vector<ListRow> rows;
  std::wstring title;
  Show([&](HWND d) {
    Tick(d, 4, true);  // A
    SendCommand(d, IDC_TRUSTED_UNTRUST);
    rows = Rows(d);
    title = Title(d);
    SendCommand(d, IDC_TRUSTED_CLOSE);
  });
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(title, CountTitle(4));
  EXPECT_EQ(SafeOf(L"A")->untrustCalls, 1);
  // The trust was withdrawn once and the row removed, yet the count stays 0: it counts records
  // that reached a page, not trusts withdrawn.
  EXPECT_EQ(untrusted, 0) << "nothing reached a page";
}

TEST_F(TrustedDialogTest, LastColumnFillsTheList) {
  FiveTrusted();
  int before = 0, after = 0, listBefore = 0, listAfter = 0;
  Show([&](HWND d) {
    ui.Run([&] {
      fw::CListCtrl list;
      list.Attach(::GetDlgItem(d, IDC_TRUSTED_LIST));
      listBefore = list.ClientRect().right;
      before = list.GetColumnWidth(3);
      RECT w{};
      ::GetWindowRect(d, &w);
      ::MoveWindow(d, w.left, w.top, w.right - w.left + 120, w.bottom - w.top, TRUE);
      // MoveWindow delivers the size messages before it returns, so the new widths can be read
      // straight away.
      listAfter = list.ClientRect().right;
      after = list.GetColumnWidth(3);
    });
    SendCommand(d, IDC_TRUSTED_CLOSE);
  });
  EXPECT_EQ(listAfter, listBefore + 120) << "the list follows the window's width";
  // The first three columns take 500 pixels together and the last gets the rest. A list 700 wide
  // gives it 200, and one 820 wide gives it 320.
  EXPECT_EQ(before, listBefore - 500);
  EXPECT_EQ(after, listAfter - 500);
}

TEST_F(TrustedDialogTest, TabEnterAndSpaceDoNothing) {
  FiveTrusted();
  bool open = false;
  std::vector<ListRow> rows;
  const INT_PTR result = Show([&](HWND d) {
    HWND list = ::GetDlgItem(d, IDC_TRUSTED_LIST);
    ui.Run([&] {
      // Space acts on the focused row, so row 0 gets the focus first; otherwise an unticked row
      // would prove nothing.
      ListView_SetItemState(list, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
      ::SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), TRUE);
    });
    // Space would tick the focused row, Enter end the dialog, Tab move to the buttons.
    for (UINT key : {VK_SPACE, VK_RETURN, VK_TAB}) PostKey(list, key);
    ui.Flush();
    // A Tab that got through would have moved the focus off the list, so an open dialog alone is
    // not enough.
    open = ::IsWindowVisible(d) && FocusOf(ui.Id()) == list;
    rows = Rows(d);
    HWND close = ::GetDlgItem(d, IDC_TRUSTED_CLOSE);
    // The second round has the focus on the close button, where Space or Enter would press it and
    // end the dialog with 1.
    ui.Run([&] { ::SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(close), TRUE); });
    for (UINT key : {VK_SPACE, VK_RETURN}) PostKey(close, key);
    ui.Flush();
    // Keeps a failure from the first round instead of overwriting it.
    open = open && ::IsWindowVisible(d);
    // Comes last because this key is not swallowed: it ends the dialog through IDCANCEL, whose
    // value is 2.
    PostKey(close, VK_ESCAPE);
  });
  EXPECT_TRUE(open);
  // Fatal, so that row 0 is not read from an empty list.
  ASSERT_FALSE(rows.empty());
  EXPECT_FALSE(rows[0].checked);
  EXPECT_EQ(result, 2) << "Escape ends the dialog with 2";
}
