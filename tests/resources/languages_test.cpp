// The Chinese and the English resource modules held against each other: the same numbered texts with
// the same printf conversions, the same menu, the same controls in every template, and English texts
// that fit the controls they are shown in.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/resources/ResourceTestSupport.h"

using restest::Utf8;

namespace {

// The conversions of a printf format in order ("%2.1f 分" -> "f"); "%%" is no conversion.
std::string Conversions(const std::wstring& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != L'%') continue;
    if (++i < text.size() && text[i] == L'%') continue;
    while (i < text.size() && wcschr(L"-+ #0123456789.lh", text[i])) ++i;
    if (i < text.size()) out.push_back(static_cast<char>(text[i]));
  }
  return out;
}

bool HasChinese(const std::wstring& text) {
  for (wchar_t c : text)
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF)) return true;
  return false;
}

BOOL CALLBACK CollectBlock(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::vector<UINT>*>(list)->push_back(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
  return TRUE;
}

// Every numbered text of a module: the string table's blocks hold 16 texts each, block n the
// numbers 16(n-1) to 16n-1.
std::map<UINT, std::wstring> NumberedTexts(HMODULE module) {
  std::vector<UINT> blocks;
  EnumResourceNamesW(module, RT_STRING, CollectBlock, reinterpret_cast<LONG_PTR>(&blocks));
  std::map<UINT, std::wstring> texts;
  for (UINT block : blocks) {
    for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
      const wchar_t* raw = nullptr;
      int length = LoadStringW(module, id, reinterpret_cast<wchar_t*>(&raw), 0);
      if (length > 0) texts[id] = std::wstring(raw, length);
    }
  }
  return texts;
}

struct MenuItem {
  UINT id;
  bool separator;
  std::wstring text;
};

std::vector<MenuItem> PluginMenu(HMODULE module) {
  std::vector<MenuItem> items;
  fw::Menu menu(LoadMenuW(module, MAKEINTRESOURCEW(IDR_PLUGIN_MENU)));
  HMENU popup = menu ? GetSubMenu(menu.get(), 0) : nullptr;
  for (int i = 0; popup && i < GetMenuItemCount(popup); ++i) {
    wchar_t text[128] = {};
    MENUITEMINFOW info{sizeof info};
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 128;
    GetMenuItemInfoW(popup, i, TRUE, &info);
    items.push_back({info.wID, (info.fType & MFT_SEPARATOR) != 0, text});
  }
  return items;
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

struct Control {
  int id;
  std::wstring className;
  DWORD style;
  std::wstring text;
  HWND window;
};

class Languages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    restest::EnsureHyperLinkClass();
    host_ = new fw::Window(CreateWindowExW(0, L"STATIC", L"languages test host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                           0, 0, 900, 700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    chs_ = restest::LoadLangModule();
    enu_ = restest::LoadDataModule(restest::EnglishModulePath());
    ASSERT_TRUE(chs_) << Utf8(restest::LangModulePath());
    ASSERT_TRUE(enu_) << Utf8(restest::EnglishModulePath());
    ASSERT_TRUE(host_ && *host_);
  }
  HMODULE chs() const { return chs_.get(); }
  HMODULE enu() const { return enu_.get(); }

  static fw::Window Create(HMODULE module, int id) {
    return fw::Window(CreateDialogParamW(module, MAKEINTRESOURCEW(id), host_->get(), QuietDialogProc, 0));
  }
  static std::vector<Control> Controls(HWND dialog) {
    std::vector<Control> controls;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      wchar_t name[64] = {}, text[512] = {};
      GetClassNameW(c, name, 64);
      GetWindowTextW(c, text, 512);
      controls.push_back({GetDlgCtrlID(c), name, static_cast<DWORD>(GetWindowLongW(c, GWL_STYLE)), text, c});
    }
    return controls;
  }

  static constexpr int kDialogs[] = {IDD_PAGE, IDD_TRUSTED, IDD_DETAIL, IDD_VOTE, IDD_CONFIRM};

 private:
  fw::Module chs_, enu_;
  static fw::Window* host_;
};
fw::Window* Languages::host_ = nullptr;

TEST_F(Languages, SameNumberedTextsWithTheSameConversions) {
  const auto chinese = NumberedTexts(chs()), english = NumberedTexts(enu());
  ASSERT_FALSE(chinese.empty());
  for (const auto& [id, text] : chinese) {
    SCOPED_TRACE("text " + std::to_string(id) + ": " + Utf8(text));
    auto it = english.find(id);
    ASSERT_NE(it, english.end()) << "missing in English";
    EXPECT_EQ(Conversions(it->second), Conversions(text)) << Utf8(it->second);
    EXPECT_FALSE(HasChinese(it->second)) << "not translated: " << Utf8(it->second);
  }
  for (const auto& entry : english) EXPECT_TRUE(chinese.count(entry.first)) << "only in English: " << entry.first;
  // The malware report address is an address, not a text: both languages report to the same board.
  EXPECT_EQ(english.at(IDS_REPORT_ADDRESS), chinese.at(IDS_REPORT_ADDRESS));
}

TEST_F(Languages, SamePluginMenu) {
  const auto chinese = PluginMenu(chs()), english = PluginMenu(enu());
  ASSERT_EQ(english.size(), chinese.size());
  ASSERT_EQ(chinese.size(), 6u);
  for (size_t i = 0; i < chinese.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(english[i].id, chinese[i].id);
    EXPECT_EQ(english[i].separator, chinese[i].separator);
    EXPECT_EQ(english[i].text.empty(), chinese[i].text.empty());
    EXPECT_FALSE(HasChinese(english[i].text)) << Utf8(english[i].text);
  }
}

// The same controls in the same order, of the same kinds; texts that are placeholders replaced at
// run time (the same in both) are left as they are, every other text is translated.
TEST_F(Languages, TemplatesHoldTheSameControls) {
  for (int id : kDialogs) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    fw::Window chinese = Create(chs(), id), english = Create(enu(), id);
    ASSERT_TRUE(chinese && english);
    const auto left = Controls(chinese.get()), right = Controls(english.get());
    ASSERT_EQ(right.size(), left.size());
    for (size_t i = 0; i < left.size(); ++i) {
      SCOPED_TRACE("control " + std::to_string(left[i].id));
      EXPECT_EQ(right[i].id, left[i].id);
      EXPECT_EQ(_wcsicmp(right[i].className.c_str(), left[i].className.c_str()), 0) << Utf8(right[i].className);
      EXPECT_EQ(right[i].style, left[i].style);
      EXPECT_FALSE(HasChinese(right[i].text)) << Utf8(right[i].text);
    }
  }
}

// Every English text of a template fits its control in the dialog's font: a button or link on one
// line inside its edges, a static text wrapped within its box.
TEST_F(Languages, EnglishTextsFitTheirControls) {
  for (int id : kDialogs) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    fw::Window dialog = Create(enu(), id);
    ASSERT_TRUE(dialog);
    for (const Control& c : Controls(dialog.get())) {
      if (c.text.empty() || (c.style & SS_TYPEMASK) == SS_BITMAP) continue;
      SCOPED_TRACE(Utf8(c.text));
      const bool button = _wcsicmp(c.className.c_str(), L"Button") == 0;
      const bool wraps = _wcsicmp(c.className.c_str(), L"Static") == 0;
      RECT box{};
      GetClientRect(c.window, &box);
      const int margin = button ? 8 : 0;  // a push button's frame and focus rectangle
      RECT need{0, 0, box.right - margin, 0};
      {
        fw::WindowDc dc(c.window);
        fw::SelectObjectScope font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageW(c.window, WM_GETFONT, 0, 0)));
        DrawTextW(dc.get(), c.text.c_str(), -1, &need,
                  DT_CALCRECT | DT_NOPREFIX | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
      }
      EXPECT_LE(need.right, box.right - margin) << "control " << c.id;
      EXPECT_LE(need.bottom, box.bottom) << "control " << c.id;
    }
  }
}

}  // namespace
