// The kit's message boxes, answered by a second thread the way a user would: it finds the box by its
// caption, looks at its controls and clicks a button, presses Escape or uses the close box.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "framework/Handles.h"
#include "services/SuiteServices.h"
#include "suite/skivra/Marks.h"
#include "tests/skivra/KitFixture.h"

using namespace kittest;

namespace {

// Opens the kit's modal boxes on the test thread while a helper thread answers them. Answer()
// joins the two: the helper waits for the box, fills in a Seen record and then clicks, presses
// Escape or closes, which ends the box and lets the kit's call return. The helper alone writes the
// record, and the tests read it after the thread has been joined, so no lock is needed. Each test
// then compares the record with what the box should show, and the returned number with the button
// used.
constexpr int kTextId = 1100;
constexpr int kIconId = 1101;

enum class Action { Click, Escape, Close };

BOOL CALLBACK CloseWindowProc(HWND window, LPARAM) {
  // Posted and not sent, so the helper does not wait on a thread that may be stuck. Returning TRUE
  // keeps the enumeration going to the next window.
  PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

struct Seen {
  bool found = false;
  HWND owner = nullptr;
  // Starts as true, the value the modality check rejects, so that check cannot pass unless the
  // helper really looked at the owner.
  bool ownerEnabled = true;
  std::wstring caption;
  std::wstring text;
  RECT textRect{};
  int textInk = 0;
  bool hasIcon = false;
  std::vector<std::pair<int, std::wstring>> buttons;  // the ids asked about that exist, with texts
};

// Runs show() on this thread while a helper thread finds the box titled caption, records what it
// sees and answers it. Nothing waits without a bound: if the box never shows, the helper closes every
// window this thread owns.
int Answer(const std::wstring& caption, Action action, int clickId, const std::vector<int>& ids, Seen* seen,
           const std::function<int()>& show) {
  // Read before the helper starts; inside the lambda the same call would give the helper's own id.
  DWORD boxThread = GetCurrentThreadId();
  std::thread helper([&] {
    HWND box = nullptr;
    // Bounded by the clock, generously: a loaded machine may take long to show the box.
    for (DWORD start = GetTickCount(); !box && GetTickCount() - start < 60000;) {
      // The class is that of standard dialogs. Another process may show a box with the same
      // caption, so the owning thread is checked as well, and visibility shows that the box is up.
      HWND candidate = FindWindowW(L"#32770", caption.c_str());
      if (candidate && GetWindowThreadProcessId(candidate, nullptr) == boxThread && IsWindowVisible(candidate))
        box = candidate;
      else
        Sleep(20);
    }
    if (!box) {
      // Releases a show() that is stuck behind a box with some other caption. found stays false,
      // and the caller's assertion reports it.
      EnumThreadWindows(boxThread, &CloseWindowProc, 0);
      return;
    }
    seen->found = true;
    seen->owner = GetWindow(box, GW_OWNER);
    seen->ownerEnabled = seen->owner && IsWindowEnabled(seen->owner);
    seen->caption = WindowText(box);
    HWND text = GetDlgItem(box, kTextId);
    seen->text = WindowText(text);
    GetClientRect(text, &seen->textRect);
    // The client rectangle starts at 0, 0, so right and bottom are its size. An empty one gets no
    // bitmap, and textInk stays 0.
    if (seen->textRect.right > 0 && seen->textRect.bottom > 0) {
      Dib dib(seen->textRect.right, seen->textRect.bottom);
      // Sent across threads, this returns only after the box's thread has painted, so the pixels
      // can be counted right away.
      SendMessageW(text, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc()), PRF_CLIENT);
      seen->textInk = dib.CountOther(RGB(255, 255, 255), seen->textRect);
    }
    seen->hasIcon = GetDlgItem(box, kIconId) != nullptr;
    // Follows the order of ids, not the order on screen, and skips ids without a control. Asking
    // for a button that should be absent is therefore a way to check that it is.
    for (int id : ids)
      if (HWND b = GetDlgItem(box, id)) seen->buttons.push_back({id, WindowText(b)});
    HWND first = ids.empty() ? nullptr : GetDlgItem(box, ids.front());
    switch (action) {
      case Action::Click: SendMessageW(GetDlgItem(box, clickId), BM_CLICK, 0, 0); break;
      case Action::Escape:
        // Keys have to be posted: the dialog's message loop turns Escape into a cancel as it takes
        // the key from the queue, and a sent message would bypass that loop.
        PostMessageW(first ? first : box, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(first ? first : box, WM_KEYUP, VK_ESCAPE, 0);
        break;
      case Action::Close: PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
  });
  // Blocks in the box's own message loop until the helper has answered it.
  int answer = show();
  // The helper holds references to this function's variables and writes through seen, so it must
  // have finished before the function returns.
  helper.join();
  return answer;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadKit().kit, nullptr);
    ASSERT_NE(LoadKit().kit3, nullptr);
  }
  TestWindow owner_{500, 400, WS_OVERLAPPEDWINDOW | WS_VISIBLE};
};

struct StandardCase {
  int style;
  Action action;
  // Used by Action::Click only; the Escape and Close cases leave it 0.
  int click;
  int answer;
};

TEST_F(MessageBoxTest, StandardBoxes) {
  // The low digit of the style chooses the buttons, 0 for one and 1 for two, and 0x30 adds the
  // icon. Escape and the close box answer 2 even when the box has no button with that id.
  const StandardCase cases[] = {
      {0, Action::Click, 1, 1},     {0, Action::Escape, 0, 2},    {0, Action::Close, 0, 2},
      {1, Action::Click, 1, 1},     {1, Action::Click, 2, 2},     {1, Action::Escape, 0, 2},
      {0x30, Action::Click, 1, 1},  {0x31, Action::Close, 0, 2},
  };
  for (const StandardCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " action " << static_cast<int>(c.action));
    Seen seen;
    int answer = Answer(L"插件清理", c.action, c.click, {1, 2}, &seen, [&] {
      return LoadKit().kit->ShowMessageBox(owner_.get(), L"确定要退出吗？", L"插件清理", c.style);
    });
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(seen.owner, owner_.get());
    EXPECT_FALSE(seen.ownerEnabled) << "modal to its owner";
    EXPECT_EQ(seen.text, L"确定要退出吗？");
    EXPECT_GT(seen.textInk, 0);
    // The two masks split the style: 0x31 gives 0x30 for the icon and 1 for the second button.
    EXPECT_EQ(seen.hasIcon, (c.style & 0xF0) == 0x30);
    std::vector<std::pair<int, std::wstring>> expected{{1, L"确定"}};
    if ((c.style & 0xF) == 1) expected.push_back({2, L"取消"});
    EXPECT_EQ(seen.buttons, expected);
  }
  // A modal box disables its owner while it is up, and the owner must be usable again once the
  // last box has closed.
  EXPECT_TRUE(IsWindowEnabled(owner_.get()));
}

// The kit's own buttons speak the suite's language, as the localisation module (loaded by the page,
// here by the test) reports it; without that module they are Chinese.
TEST_F(MessageBoxTest, StandardButtonsFollowTheSuitesLanguage) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"kit-language-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring lexora = folder + L"\\Lexora.dll", ini = folder + L"\\Lexora.ini";
  // The module is copied to a folder of its own so that the test can put its own Lexora.ini beside
  // it and leave the suite's folder alone.
  ASSERT_TRUE(CopyFileW((std::wstring(TEST_SUITE_DIR) + L"\\Lexora.dll").c_str(), lexora.c_str(), FALSE));
  auto writeLanguage = [&](const char* name) {
    std::string text = std::string("[Language]\r\nName=") + name + "\r\n";
    // CREATE_ALWAYS empties an existing file, so the second call replaces the language. The handle
    // closes when the lambda ends, before the next box is opened.
    fw::FileHandle file(CreateFileW(ini.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  };
  auto buttonsOf = [&] {
    Seen seen;
    Answer(L"Plug-in cleaning", Action::Click, 1, {1, 2}, &seen, [&] {
      return LoadKit().kit->ShowMessageBox(owner_.get(), L"Leave now?", L"Plug-in cleaning", MB_OKCANCEL);
    });
    return seen.buttons;
  };
  using Buttons = std::vector<std::pair<int, std::wstring>>;
  // Has to come before LoadLibraryW below, since the fallback texts can be seen only while the
  // module is not loaded.
  EXPECT_EQ(buttonsOf(), (Buttons{{1, L"确定"}, {2, L"取消"}})) << "no localisation module loaded";

  writeLanguage("enu");
  HMODULE module = LoadLibraryW(lexora.c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(buttonsOf(), (Buttons{{1, L"OK"}, {2, L"Cancel"}}));
  // The module stays loaded while the file changes, so the next box must pick up the new language
  // instead of one remembered from the first.
  writeLanguage("chs");
  EXPECT_EQ(buttonsOf(), (Buttons{{1, L"确定"}, {2, L"取消"}}));
  // A loaded DLL cannot be deleted and a folder must be empty to be removed, which fixes the order
  // of these last steps.
  FreeLibrary(module);

  DeleteFileW(ini.c_str());
  DeleteFileW(lexora.c_str());
  RemoveDirectoryW(folder.c_str());
}

struct ButtonsCase {
  std::vector<KitButton> buttons;
  Action action;
  int click;
  int answer;
};

KitButton Button(int id, const wchar_t* text) {
  KitButton b{};
  b.id = id;
  // Pads a short text with zeros up to 32 characters but adds no terminator to one of 32 or more,
  // so texts given here have to be shorter than that.
  wcsncpy(b.text, text, 32);
  return b;
}

TEST_F(MessageBoxTest, BoxesWithTheCallersButtons) {
  // With ids 7 and 9 Escape still answers 2, although no button has that id. An empty list falls
  // back to a single button with id 1.
  const ButtonsCase cases[] = {
      {{Button(1, L"继续修复"), Button(2, L"取消")}, Action::Click, 1, 1},
      {{Button(1, L"继续修复"), Button(2, L"取消")}, Action::Close, 0, 2},
      {{Button(7, L"甲"), Button(9, L"乙")}, Action::Click, 9, 9},
      {{Button(7, L"甲"), Button(9, L"乙")}, Action::Escape, 0, 2},
      {{}, Action::Click, 1, 1},
  };
  for (const ButtonsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    std::vector<int> ids;
    for (const KitButton& b : c.buttons) ids.push_back(b.id);
    // Asks for 2 as well, so that an unwanted second button in the fallback box would show up in
    // the comparison.
    if (ids.empty()) ids = {1, 2};
    Seen seen;
    int answer = Answer(L"插件清理", c.action, c.click, ids, &seen, [&] {
      return LoadKit().kit->MessageBoxButtons(owner_.get(), L"修复建议保留的插件，可能导致相关软件功能异常。",
                                              L"插件清理", static_cast<int>(c.buttons.size()), c.buttons.data(), 0x30);
    });
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(seen.hasIcon);
    if (c.buttons.empty()) {
      EXPECT_EQ(seen.buttons, (std::vector<std::pair<int, std::wstring>>{{1, L"确定"}}));
    } else {
      ASSERT_EQ(seen.buttons.size(), c.buttons.size());
      for (size_t i = 0; i < c.buttons.size(); ++i) EXPECT_EQ(seen.buttons[i].second, c.buttons[i].text);
    }
  }
}

// Button records laid out byte by byte as the suite's kits read them: 68 bytes apart, the id first,
// then 32 wide characters. A text of 32 characters or more fills the room without a terminator.
class RawButtons {
 public:
  // 4 bytes of id and 32 characters of 2 bytes each: 4 + 64 = 68.
  static constexpr size_t kRecordSize = 68;
  static constexpr size_t kTextRoom = 32;
  // The filler is deliberately not zero: a reader that runs past the last text meets visible
  // characters, where zeros would end the string by luck.
  explicit RawButtons(const std::vector<std::pair<int, std::wstring>>& buttons)
      : bytes_(buttons.size() * kRecordSize + kRecordSize, 0x5A) {  // one spare record of filler after them
    for (size_t i = 0; i < buttons.size(); ++i) {
      unsigned char* record = bytes_.data() + i * kRecordSize;
      memcpy(record, &buttons[i].first, sizeof(int));
      wchar_t text[kTextRoom] = {};
      // Exactly 32 characters are copied on. A text of 37 loses its last five and leaves no zero,
      // so the bytes that follow belong to the next record.
      wcsncpy(text, buttons[i].second.c_str(), kTextRoom);
      memcpy(record + 4, text, sizeof(text));
    }
  }
  // Copies a record made by the page's own builder into place i.
  void Put(size_t i, const KitButton& button) {
    static_assert(sizeof(KitButton) == kRecordSize, "the page's record is the kit's record");
    memcpy(bytes_.data() + i * kRecordSize, &button, sizeof(button));
  }
  // Points into the vector, so it is good only while this object lives. The number of records is
  // passed separately and does not count the spare one.
  const KitButton* data() const { return reinterpret_cast<const KitButton*>(bytes_.data()); }

 private:
  std::vector<unsigned char> bytes_;
};

struct RecordsCase {
  std::vector<std::pair<int, std::wstring>> buttons;  // as the records hold them
  int click;
  std::vector<std::pair<int, std::wstring>> shown;  // as the box must show them
};

TEST_F(MessageBoxTest, ButtonRecordsAreRead68BytesApart) {
  // 37 characters: the record holds the first 32 of them and no terminator.
  const std::wstring unterminated = L"这是一个足足有三十二个字符长的按钮文字，用来检查按钮记录的边界是否被越过啊";
  // The overlong text is stored with 32 characters but shown with 31, because the last place goes
  // to the terminator. The ids 7, 8 and 9 also show that each record is found at its own offset.
  const RecordsCase cases[] = {
      {{{1, L"继续修复"}, {2, L"取消"}}, 2, {{1, L"继续修复"}, {2, L"取消"}}},
      {{{7, L"修复"}, {8, L"设为信任"}, {9, unterminated}}, 9, {{7, L"修复"}, {8, L"设为信任"}, {9, unterminated.substr(0, 31)}}},
  };
  for (const RecordsCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    RawButtons records(c.buttons);
    std::vector<int> ids;
    for (const auto& b : c.shown) ids.push_back(b.first);
    // The same records go through both entry points, which must read them alike.
    for (bool marked : {false, true}) {
      Seen seen;
      int answer = Answer(L"插件清理", Action::Click, c.click, ids, &seen, [&] {
        const int n = static_cast<int>(c.buttons.size());
        return marked ? LoadKit().kit3->MessageBoxMarked(owner_.get(), L"文本", L"插件清理", n, records.data(), 0)
                      : LoadKit().kit->MessageBoxButtons(owner_.get(), L"文本", L"插件清理", n, records.data(), 0);
      });
      ASSERT_TRUE(seen.found);
      EXPECT_EQ(answer, c.click);
      EXPECT_EQ(seen.buttons, c.shown) << (marked ? "marked box" : "plain box");
    }
  }
}

TEST_F(MessageBoxTest, ThePagesOwnRecordsReachTheKitWhole) {
  const std::wstring overlong = L"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五";  // 35
  // The empty entries only set the size; Put overwrites each of them below.
  RawButtons records({{0, L""}, {0, L""}, {0, L""}});
  records.Put(0, services::MakeKitButton(1, L"继续修复"));
  records.Put(1, services::MakeKitButton(2, L"取消"));
  records.Put(2, services::MakeKitButton(3, overlong));
  Seen seen;
  int answer = Answer(L"插件清理", Action::Click, 3, {1, 2, 3}, &seen, [&] {
    return LoadKit().kit->MessageBoxButtons(owner_.get(), L"文本", L"插件清理", 3, records.data(), 0x30);
  });
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(answer, 3);
  // The text of 35 characters must come out with 31, the same cut as for the raw records above.
  const std::vector<std::pair<int, std::wstring>> expected{{1, L"继续修复"}, {2, L"取消"}, {3, overlong.substr(0, 31)}};
  EXPECT_EQ(seen.buttons, expected);
}

TEST_F(MessageBoxTest, MarkedTextBox) {
  const wchar_t text53[] =
      L"[.]bold=true;size=10[/.]部分项目可能需要系统管理员权限方可修复！\r\n[.]bold=false;size=9;[/.]"
      L"您目前以非管理员账户登陆系统，部分项目可能需要系统管理员权\r\n限才可以修复。如果您发现有些项目始终不能修复成功，"
      L"请使用管\r\n理员账户登陆系统并重试";
  KitButton ok = Button(1, L"确定");
  // The single button has id 1, yet Escape has to answer 2, as in the boxes with standard buttons.
  for (Action action : {Action::Click, Action::Escape}) {
    Seen seen;
    int answer = Answer(L"插件清理", action, 1, {1}, &seen, [&] {
      return LoadKit().kit3->MessageBoxMarked(owner_.get(), text53, L"插件清理", 1, &ok, 1);
    });
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, action == Action::Click ? 1 : 2);
    EXPECT_EQ(seen.caption, L"插件清理");
    EXPECT_EQ(seen.text, skivra::StripMarks(text53));
    // Size 9 is 12 pixels at 96 DPI, so four lines need at least 48.
    EXPECT_GE(seen.textRect.bottom, 4 * 12) << "room for the four lines";
    EXPECT_GT(seen.textInk, 200);
    EXPECT_FALSE(seen.hasIcon);
  }
}

TEST_F(MessageBoxTest, WithoutAnOwner) {
  Seen seen;
  int answer = Answer(L"无主", Action::Click, 1, {1}, &seen,
                      [] { return LoadKit().kit->ShowMessageBox(nullptr, L"文本", L"无主", 0); });
  // Must come before the owner check: Seen starts with a null owner, so without a box that check
  // would pass on the default.
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(seen.owner, nullptr);
}

}  // namespace
