// The kit's message boxes, answered by a second thread the way a user would: it finds the box by its
// caption, looks at its controls and clicks a button, presses Escape or uses the close box.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "suite/skivra/Marks.h"
#include "tests/skivra/KitFixture.h"

using namespace kittest;

namespace {

constexpr int kTextId = 1100;
constexpr int kIconId = 1101;

enum class Action { Click, Escape, Close };

BOOL CALLBACK CloseWindowProc(HWND window, LPARAM) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

struct Seen {
  bool found = false;
  HWND owner = nullptr;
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
  DWORD boxThread = GetCurrentThreadId();
  std::thread helper([&] {
    HWND box = nullptr;
    // Bounded by the clock, generously: a loaded machine may take long to show the box.
    for (DWORD start = GetTickCount(); !box && GetTickCount() - start < 60000;) {
      HWND candidate = FindWindowW(L"#32770", caption.c_str());
      if (candidate && GetWindowThreadProcessId(candidate, nullptr) == boxThread && IsWindowVisible(candidate))
        box = candidate;
      else
        Sleep(20);
    }
    if (!box) {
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
    if (seen->textRect.right > 0 && seen->textRect.bottom > 0) {
      Dib dib(seen->textRect.right, seen->textRect.bottom);
      SendMessageW(text, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc()), PRF_CLIENT);
      seen->textInk = dib.CountOther(RGB(255, 255, 255), seen->textRect);
    }
    seen->hasIcon = GetDlgItem(box, kIconId) != nullptr;
    for (int id : ids)
      if (HWND b = GetDlgItem(box, id)) seen->buttons.push_back({id, WindowText(b)});
    HWND first = ids.empty() ? nullptr : GetDlgItem(box, ids.front());
    switch (action) {
      case Action::Click: SendMessageW(GetDlgItem(box, clickId), BM_CLICK, 0, 0); break;
      case Action::Escape:
        PostMessageW(first ? first : box, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(first ? first : box, WM_KEYUP, VK_ESCAPE, 0);
        break;
      case Action::Close: PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    }
  });
  int answer = show();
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
  int click;
  int answer;
};

TEST_F(MessageBoxTest, StandardBoxes) {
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
    EXPECT_EQ(seen.hasIcon, (c.style & 0xF0) == 0x30);
    std::vector<std::pair<int, std::wstring>> expected{{1, L"确定"}};
    if ((c.style & 0xF) == 1) expected.push_back({2, L"取消"});
    EXPECT_EQ(seen.buttons, expected);
  }
  EXPECT_TRUE(IsWindowEnabled(owner_.get()));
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
  wcsncpy(b.text, text, 32);
  return b;
}

TEST_F(MessageBoxTest, BoxesWithTheCallersButtons) {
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

TEST_F(MessageBoxTest, MarkedTextBox) {
  const wchar_t text53[] =
      L"[.]bold=true;size=10[/.]部分项目可能需要系统管理员权限方可修复！\r\n[.]bold=false;size=9;[/.]"
      L"您目前以非管理员账户登陆系统，部分项目可能需要系统管理员权\r\n限才可以修复。如果您发现有些项目始终不能修复成功，"
      L"请使用管\r\n理员账户登陆系统并重试";
  KitButton ok = Button(1, L"确定");
  for (Action action : {Action::Click, Action::Escape}) {
    Seen seen;
    int answer = Answer(L"插件清理", action, 1, {1}, &seen, [&] {
      return LoadKit().kit3->MessageBoxMarked(owner_.get(), text53, L"插件清理", 1, &ok, 1);
    });
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(answer, action == Action::Click ? 1 : 2);
    EXPECT_EQ(seen.caption, L"插件清理");
    EXPECT_EQ(seen.text, skivra::StripMarks(text53));
    EXPECT_GE(seen.textRect.bottom, 4 * 12) << "room for the four lines";
    EXPECT_GT(seen.textInk, 200);
    EXPECT_FALSE(seen.hasIcon);
  }
}

TEST_F(MessageBoxTest, WithoutAnOwner) {
  Seen seen;
  int answer = Answer(L"无主", Action::Click, 1, {1}, &seen,
                      [] { return LoadKit().kit->ShowMessageBox(nullptr, L"文本", L"无主", 0); });
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(seen.owner, nullptr);
}

}  // namespace
