// The rule that keeps Tab, Enter and Space from a modal dialog, on a plain dialog of the module's
// templates: with the rule the keys change nothing; without it the same keys press the focused
// button (so the test would see a dialog that takes them). Other windows of the thread keep their
// keys, and Escape still ends the dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialogs/SwallowedKeys.h"
#include "framework/Dialog.h"
#include "resources/resource.h"
#include "tests/dialogs_detail/DialogTestSupport.h"

using namespace dialogtest;

namespace {

constexpr wchar_t kCaption[] = L"keys";

class KeyDialog : public fw::CDialog {
 public:
  explicit KeyDialog(bool rule) : CDialog(IDD_DETAIL), rule_(rule) {}

 protected:
  bool OnInitDialog() override {
    SetText(kCaption);
    if (rule_) keys_.Start(Hwnd());
    return true;
  }
  bool OnCommand(int id, int code, HWND control) override {
    if (id == IDC_DETAIL_CLOSE) {
      EndDialog(1);
      return true;
    }
    return CDialog::OnCommand(id, code, control);
  }
  void OnDestroy() override { keys_.Stop(); }

 private:
  bool rule_;
  dialogs::SwallowedKeys keys_;
};

}  // namespace

TEST(SwallowedKeys, KeysOnAFocusedButton) {
  struct Case {
    bool rule;
    UINT key;
    bool staysOpen;
    INT_PTR result;  // when the key ends it
  };
  const Case cases[] = {
      {true, VK_RETURN, true, 0},  {true, VK_SPACE, true, 0},  {true, VK_TAB, true, 0},
      {false, VK_RETURN, false, 1}, {false, VK_SPACE, false, 1},
      {true, VK_ESCAPE, false, 2}, {false, VK_ESCAPE, false, 2},
  };
  UiThread ui;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << ", key " << c.key);
    KeyDialog dialog(c.rule);
    bool open = false;
    ModalDriver driver(ui, kCaption, [&](HWND d) {
      HWND close = ::GetDlgItem(d, IDC_DETAIL_CLOSE);
      ui.Run([&] { ::SendMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(close), TRUE); });
      PostKey(close, c.key);
      ui.Flush();
      // A window of a test running beside this one may take the activation, and with it the
      // thread's focus; then only a focus that moved away shows a key that was not swallowed.
      const HWND focus = FocusOf(ui.Id());
      open = ::IsWindow(d) && (focus == close || focus == nullptr);
      if (::IsWindow(d)) SendCommand(d, IDC_DETAIL_CLOSE);
    });
    const INT_PTR result = dialog.DoModal();
    driver.Join();
    EXPECT_EQ(open, c.staysOpen);
    EXPECT_EQ(result, c.staysOpen ? 1 : c.result);
  }
}

TEST(SwallowedKeys, OnlyKeyDownsOfTheDialogAndItsControls) {
  HWND dialog = ::CreateWindowExW(0, L"#32770", L"d", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND child = ::CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD, 0, 0, 5, 5, dialog, nullptr, nullptr, nullptr);
  HWND other = ::CreateWindowExW(0, L"#32770", L"o", WS_POPUP, 0, 0, 10, 10, dialog, nullptr, nullptr, nullptr);
  struct Case {
    HWND target;
    UINT message;
    WPARAM key;
    bool swallowed;
  };
  const Case cases[] = {
      {dialog, WM_KEYDOWN, VK_TAB, true},    {child, WM_KEYDOWN, VK_RETURN, true},
      {child, WM_KEYDOWN, VK_SPACE, true},   {child, WM_KEYUP, VK_SPACE, false},
      {child, WM_CHAR, L' ', false},         {child, WM_KEYDOWN, VK_ESCAPE, false},
      {child, WM_KEYDOWN, 'A', false},       {other, WM_KEYDOWN, VK_RETURN, false},  // an owned box
  };
  for (const Case& c : cases) {
    MSG m{c.target, c.message, c.key, 0};
    EXPECT_EQ(dialogs::SwallowedKeys::Swallows(dialog, m), c.swallowed) << c.message << " " << c.key;
  }
  ::DestroyWindow(other);
  ::DestroyWindow(dialog);
}
