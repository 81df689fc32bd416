// The five dialog templates of the localised resource module: first as stored (positions, sizes,
// styles, classes, texts and fonts read from the template itself), then as real dialogs under the
// display, created from the module mapped as data, with their controls found by number.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/resources/ResourceTestSupport.h"

using restest::Utf8;

namespace {

// ---- What the templates must hold.

struct ControlSpec {
  // The number must be unique within its dialog, because the real-dialog test finds each control
  // with GetDlgItem.
  int id;
  const wchar_t* className;
  // For the SS_BITMAP static this is the name of its bitmap resource, so the template test
  // compares it but the real-dialog test doesn't.
  const wchar_t* text;
  // In dialog units, as stored in the template; pixel values come from MapDialogRect once a real
  // dialog exists.
  short x, y, cx, cy;
  DWORD typeMask;   // style bits that select the control's kind ...
  DWORD typeValue;  // ... and their value
  DWORD required;   // further style bits that must be set
  // The control's own WS_VISIBLE bit. On a real dialog it shows up in IsWindowVisible only if the
  // dialog itself is shown.
  bool visible;
};

struct DialogSpec {
  int id;
  const char* label;
  short cx, cy;
  WORD pointSize;
  const wchar_t* typeface;
  // Compared bit by bit, so several styles can be joined with |; a bit named in neither this nor
  // forbidden is left unchecked.
  DWORD required;   // dialog style bits that must be set
  DWORD forbidden;  // and that must not
  // In template order: the stored controls are compared with these index by index.
  std::vector<ControlSpec> controls;
};

// A zero mask reduces the kind check to 0 == typeValue, so specs using it must give 0 as the
// value. It suits classes without a type field in their low style bits, such as the links.
constexpr DWORD kAnyKind = 0;
constexpr DWORD kStaticKind = SS_TYPEMASK;
constexpr DWORD kButtonKind = BS_TYPEMASK;

// The single expectation behind both the stored-template test and the real-dialog test; a layout
// change in the resource script needs its change here once. Built on the first call and shared
// from then on.
const std::vector<DialogSpec>& DialogSpecs() {
  static const std::vector<DialogSpec> specs = {
      {IDD_PAGE, "page 2001", 450, 275, 9, L"宋体", WS_CHILD | WS_CLIPCHILDREN, WS_VISIBLE | WS_POPUP | WS_CAPTION,
       {
           {IDC_PAGE_TITLE, L"Static", L"TitleInfo", 19, 2, 293, 12, kStaticKind, SS_LEFT, 0, true},
           {IDC_PAGE_PROGRESS, L"msctls_progress32", L"Progress1", 19, 15, 259, 8, kAnyKind, 0, 0, true},
           {IDC_PAGE_LIST, L"SysListView32", L"List1", 0, 28, 449, 222, LVS_TYPEMASK, LVS_REPORT, LVS_SINGLESEL, true},
           {IDC_PAGE_CLEAN, L"Button", L"立即清理", 317, 256, 50, 15, kButtonKind, BS_PUSHBUTTON, 0, true},
           {IDC_PAGE_TRUST, L"Button", L"信任插件", 332, 256, 50, 15, kButtonKind, BS_PUSHBUTTON, 0, false},
           {IDC_PAGE_SCAN, L"Button", L"扫描", 390, 256, 50, 15, kButtonKind, BS_PUSHBUTTON, 0, true},
           {IDC_PAGE_TRUSTED_LINK, L"HyperLink", L"已信任插件", 389, 7, 60, 11, kAnyKind, 0, 0, true},
           {IDC_PAGE_CHECK_RECOMMENDED, L"HyperLink", L"勾选推荐项", 106, 256, 52, 15, kAnyKind, 0, 0, true},
           {IDC_PAGE_STATUS_PICTURE, L"Static", L"IDB_BITMAP_WARING", 4, 8, 15, 14, kStaticKind, SS_BITMAP, 0, true},
           {IDC_PAGE_CANCEL, L"Button", L"取消", 390, 256, 50, 15, kButtonKind, BS_PUSHBUTTON, 0, true},
           {IDC_PAGE_REPORT_LINK, L"HyperLink", L"举报恶意软件", 313, 7, 75, 11, kAnyKind, 0, 0, true},
           {IDC_PAGE_RESCUE_LINK, L"HyperLink", L"如果怀疑电脑有严重问题，请用Mendra", 18, 255, 177, 15, kAnyKind, 0, 0,
            true},
           {IDC_PAGE_START, L"Button", L"", 184, 233, 130, 38, kButtonKind, BS_PUSHBUTTON, 0x40, true},
           {IDC_PAGE_TIP, L"Static", L"tttt", 225, 15, 218, 11, kStaticKind, SS_LEFT, 0, true},
       }},
      {IDD_TRUSTED, "trusted 2002", 400, 266, 9, L"宋体", WS_POPUP, WS_CAPTION | WS_CHILD,
       {
           {IDC_TRUSTED_TITLE, L"Static", L"TitleInfo", 11, 22, 255, 10, kStaticKind, SS_LEFT, 0, true},
           {IDC_TRUSTED_LIST, L"SysListView32", L"List1", 7, 35, 386, 203, LVS_TYPEMASK, LVS_REPORT, 0, true},
           {IDC_TRUSTED_UNTRUST, L"Button", L"取消信任", 285, 244, 50, 16, kButtonKind, BS_PUSHBUTTON, 0, true},
           {IDC_TRUSTED_CLOSE, L"Button", L"关闭", 342, 244, 50, 16, kButtonKind, BS_PUSHBUTTON, 0, true},
       }},
      {IDD_DETAIL, "detail 2007", 368, 280, 9, L"宋体", WS_POPUP, WS_CAPTION | WS_CHILD,
       {
           {IDC_DETAIL_HEADING, L"Static", L"以下是插件的信息", 11, 21, 352, 11, kStaticKind, SS_LEFT, 0, true},
           {IDC_DETAIL_TREE, L"SysTreeView32", L"Tree1", 6, 38, 355, 215, kAnyKind, 0,
            WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS,
            true},
           {IDC_DETAIL_COPY, L"Button", L"复制", 245, 259, 51, 16, kButtonKind, BS_PUSHBUTTON, 0, true},
           {IDC_DETAIL_CLOSE, L"Button", L"关闭", 306, 259, 51, 16, kButtonKind, BS_PUSHBUTTON, 0, true},
       }},
      {IDD_VOTE, "vote 2017", 187, 250, 9, L"宋体", WS_POPUP, WS_CAPTION | WS_CHILD,
       {
           {IDC_VOTE_NOTICE, L"Static", L"网络连接异常，请您检查网络！", 27, 45, 133, 65, kAnyKind, 0, 0, true},
       }},
      {IDD_CONFIRM, "confirm 2023", 252, 116, 8, L"MS Shell Dlg", WS_POPUP | WS_SYSMENU | DS_SHELLFONT,
       WS_CAPTION | WS_CHILD,
       {
           {IDC_CONFIRM_REPAIR, L"Button", L"修复", 55, 79, 50, 14, kButtonKind, BS_DEFPUSHBUTTON, 0, true},
           // Without SS_CENTERIMAGE, which keeps a static's text on one line: the dialog centres the
           // wrapped message itself.
           {IDC_CONFIRM_TEXT, L"Static", L"Static", 16, 15, 219, 33, kStaticKind, SS_CENTER, 0, true},
           {IDC_CONFIRM_LINK, L"HyperLink", L"test", 81, 59, 98, 12, kAnyKind, 0, 0, true},
           {IDC_CONFIRM_TRUST, L"Button", L"设为信任", 167, 78, 50, 14, kButtonKind, BS_DEFPUSHBUTTON, 0, true},
       }},
  };
  return specs;
}

// ---- Reading an extended dialog template.

struct StoredControl {
  int id = 0;
  DWORD style = 0, exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  std::wstring className, text;
};

struct StoredDialog {
  // Stays false when the resource is missing, is not an extended template or ends too early, so
  // tests assert it before trusting the other fields.
  bool ok = false;
  DWORD style = 0;
  short cx = 0, cy = 0;
  // Remains 0, with an empty typeface, when the template lacks DS_SETFONT.
  WORD pointSize = 0;
  std::wstring typeface;
  std::vector<StoredControl> controls;
};

// Walks the template bytes with one cursor, p_. Fields have no tags or offsets, so each must be
// read in stored order, even those that are thrown away. A read that doesn't fit sets failed_, and
// reads then give zeros; Read reports this once at the end through ok.
class TemplateReader {
 public:
  // Borrows the bytes. Align rounds the address and not the offset, so data must itself start on a
  // DWORD boundary for the controls to be found.
  TemplateReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

  StoredDialog Read() {
    StoredDialog d;
    WORD version = Word(), signature = Word();
    // An extended template opens with version 1 and the marker 0xFFFF. The older format starts
    // directly with its style and has a different field order, so it is refused and not misread.
    if (version != 1 || signature != 0xFFFF) return d;  // only DIALOGEX templates are written here
    Dword();                                           // help id
    Dword();                                           // extended style
    d.style = Dword();
    WORD count = Word();
    // The dialog's x and y, which no spec checks.
    Short(), Short();
    d.cx = Short();
    d.cy = Short();
    NameOrOrdinal();  // menu
    NameOrOrdinal();  // class
    String();         // title
    // The font fields exist only with this bit; reading them without it would swallow the start of
    // the first control. DS_SHELLFONT contains DS_SETFONT, so the confirm dialog takes this branch
    // too.
    if (d.style & DS_SETFONT) {
      d.pointSize = Word();
      Word();  // weight
      // Italic flag and character set, one byte each.
      Byte(), Byte();
      d.typeface = String();
    }
    // The stored count is not enough to end the loop: a cut-off template would otherwise go on
    // adding controls filled with zeros.
    for (WORD i = 0; i < count && !failed_; ++i) {
      // Each control record starts on a DWORD boundary, while the strings and creation data before
      // it can end on any WORD or byte.
      Align();
      StoredControl c;
      Dword();  // help id
      c.exStyle = Dword();
      c.style = Dword();
      c.x = Short(), c.y = Short(), c.cx = Short(), c.cy = Short();
      // The extended format stores the id as a DWORD, where the older one has a WORD.
      c.id = static_cast<int>(Dword());
      c.className = NameOrOrdinal(true);
      c.text = NameOrOrdinal();
      // Word() runs first and moves p_ past the length; the length in bytes is then added to the
      // moved pointer.
      p_ += Word();  // creation data
      d.controls.push_back(c);
    }
    d.ok = !failed_ && p_ <= end_;
    return d;
  }

 private:
  // Failure is sticky: after one read that didn't fit, a shorter one that would fit is refused as
  // well, so no later field is taken from the wrong place.
  bool Has(size_t n) {
    if (static_cast<size_t>(end_ - p_) < n) failed_ = true;
    return !failed_;
  }
  uint8_t Byte() { return Has(1) ? *p_++ : 0; }
  // Little-endian, put together from bytes: 09 00 gives 9, and FF FF gives the 0xFFFF marker.
  WORD Word() {
    if (!Has(2)) return 0;
    WORD v = static_cast<WORD>(p_[0] | (p_[1] << 8));
    p_ += 2;
    return v;
  }
  short Short() { return static_cast<short>(Word()); }
  // The low half needs its own statement, since the operands of | may be evaluated in either order
  // and each Word() moves the cursor.
  DWORD Dword() {
    DWORD lo = Word();
    return lo | (static_cast<DWORD>(Word()) << 16);
  }
  void Align() {
    while ((reinterpret_cast<uintptr_t>(p_) & 3) && p_ < end_) ++p_;
  }
  std::wstring String() {
    std::wstring s;
    // Ends after the terminating zero has been consumed. A failed read also returns 0, so text
    // without a terminator stops at the end of the data.
    for (WORD c; !failed_ && (c = Word()) != 0;) s.push_back(static_cast<wchar_t>(c));
    return s;
  }
  // A name, or 0xFFFF and an ordinal; the predefined control classes are stored as ordinals.
  std::wstring NameOrOrdinal(bool isClass = false) {
    // Guards the peek at the two bytes below. They are not consumed yet, because for a name they
    // are its first character.
    if (!Has(2)) return {};
    if (p_[0] == 0xFF && p_[1] == 0xFF) {
      Word();
      WORD ordinal = Word();
      if (isClass) {
        static const wchar_t* const kClasses[] = {L"Button", L"Edit", L"Static", L"ListBox", L"ScrollBar", L"ComboBox"};
        // 0x80 is Button and 0x85 ComboBox; 0x82, for example, gives index 2, Static. This lets
        // the specs name predefined classes and registered ones alike.
        if (ordinal >= 0x80 && ordinal <= 0x85) return kClasses[ordinal - 0x80];
      }
      // Other ordinals become text such as "#101", which keeps them distinct from an empty name.
      return L"#" + std::to_wstring(ordinal);
    }
    return String();
  }

  const uint8_t* p_;
  const uint8_t* end_;
  bool failed_ = false;
};

// Window class names ignore case, so "STATIC" and "Static" must count as the same class.
bool SameClass(const std::wstring& a, const wchar_t* b) { return CompareStringOrdinal(a.c_str(), -1, b, -1, TRUE) == CSTR_EQUAL; }

class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done for each test, as every test gets its own fixture object. A failed assertion in SetUp
    // keeps the test body from running.
    module_ = restest::LoadLangModule();
    ASSERT_TRUE(module_) << "cannot map " << Utf8(restest::LangModulePath());
  }
  // Finds, locks and parses one template. The result holds copies of the strings, so it doesn't
  // depend on the resource memory. A missing resource gives a default StoredDialog whose ok is
  // false.
  StoredDialog Stored(int id) {
    HRSRC found = FindResourceW(module_.get(), MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_.get(), found);
    auto data = static_cast<const uint8_t*>(LockResource(loaded));
    if (!data) return {};
    return TemplateReader(data, SizeofResource(module_.get(), found)).Read();
  }
  HMODULE module() const { return module_.get(); }

 private:
  fw::Module module_;
};

TEST_F(Templates, HoldTheirControlsAsSpecified) {
  for (const auto& spec : DialogSpecs()) {
    SCOPED_TRACE(spec.label);
    StoredDialog d = Stored(spec.id);
    // An assertion here ends the whole test, so the dialogs after a broken one go unreported until
    // it is repaired.
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.cx, spec.cx);
    EXPECT_EQ(d.cy, spec.cy);
    EXPECT_EQ(d.style & spec.required, spec.required);
    EXPECT_EQ(d.style & spec.forbidden, 0u);
    EXPECT_EQ(d.pointSize, spec.pointSize);
    EXPECT_EQ(d.typeface, spec.typeface) << Utf8(d.typeface);
    // Must be fatal: the loop below indexes d.controls by the spec's count.
    ASSERT_EQ(d.controls.size(), spec.controls.size());
    for (size_t i = 0; i < spec.controls.size(); ++i) {
      const ControlSpec& want = spec.controls[i];
      const StoredControl& got = d.controls[i];
      SCOPED_TRACE("control " + std::to_string(want.id));
      EXPECT_EQ(got.id, want.id);
      EXPECT_TRUE(SameClass(got.className, want.className)) << Utf8(got.className);
      EXPECT_EQ(got.text, want.text) << Utf8(got.text);
      EXPECT_EQ(got.x, want.x);
      EXPECT_EQ(got.y, want.y);
      EXPECT_EQ(got.cx, want.cx);
      EXPECT_EQ(got.cy, want.cy);
      // The kind is a number within the masked bits and not a set of flags, so it is compared for
      // equality: BS_DEFPUSHBUTTON is 1 and BS_PUSHBUTTON 0, which a test for set bits could not
      // tell apart.
      EXPECT_EQ(got.style & want.typeMask, want.typeValue);
      EXPECT_EQ(got.style & want.required, want.required);
      EXPECT_EQ((got.style & WS_VISIBLE) != 0, want.visible);
    }
  }
}

TEST_F(Templates, DetailHeadingHasATransparentBackground) {
  StoredDialog d = Stored(IDD_DETAIL);
  ASSERT_TRUE(d.ok);
  // Looked up by id, so this check doesn't depend on the order of the controls. ControlSpec has no
  // extended style, hence the separate test.
  auto heading = std::find_if(d.controls.begin(), d.controls.end(), [](auto& c) { return c.id == IDC_DETAIL_HEADING; });
  ASSERT_NE(heading, d.controls.end());
  EXPECT_TRUE(heading->exStyle & WS_EX_TRANSPARENT);
}

// ---- The templates as real dialogs.

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// Adds real windows to the mapped module of Templates: the suite registers the control classes and
// creates the host once, then each test creates its dialogs from its own mapping.
class RealDialogs : public Templates {
 protected:
  // One host window for all: under Wine without a window manager, destroying a shown top-level
  // window waits about two seconds.
  static void SetUpTestSuite() {
    // The list, progress and tree classes must be registered before a dialog is created, since
    // CreateDialogParamW fails on a control whose class is unknown. The HyperLink class below is
    // needed for the same reason.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    linkClassFrom_ = restest::EnsureHyperLinkClass();
    printf("HyperLink class registered by %s\n", Utf8(linkClassFrom_).c_str());
    // Visible from the start: IsWindowVisible also looks at the ancestors, so under a hidden host
    // even the shown page would count as hidden.
    host_ = new fw::Window(CreateWindowExW(0, L"STATIC", L"resources test host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                           0, 0, 900, 700, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
  }
  static void TearDownTestSuite() {
    delete host_;
    host_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure in there only returns from the base SetUp; the line below still runs, but
    // gtest then skips the test body.
    Templates::SetUp();
    ASSERT_TRUE(host_ && *host_);
  }
  static HWND host() { return host_->get(); }
  // The host becomes the parent of the page, which is WS_CHILD, and the owner of the other
  // dialogs, which are WS_POPUP.
  fw::Window Create(int id) {
    return fw::Window(CreateDialogParamW(module(), MAKEINTRESOURCEW(id), host(), QuietDialogProc, 0));
  }
  // Handles what is already queued without waiting. The limit of 50 keeps a window that goes on
  // producing messages from hanging the test.
  static void Pump() {
    MSG msg;
    for (int i = 0; i < 50 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&msg);
  }

  static const wchar_t* linkClassFrom_;
  // A pointer, so that the window is destroyed in TearDownTestSuite and not during static
  // destruction at exit.
  static fw::Window* host_;
};
const wchar_t* RealDialogs::linkClassFrom_ = L"";
fw::Window* RealDialogs::host_ = nullptr;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

RECT ControlRectInDialog(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  // Converts from screen to dialog client coordinates, treating the RECT as its two corner points.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(RealDialogs, ControlsAreFoundByNumberWithTheirTextsAndPlaces) {
  SCOPED_TRACE(std::string("HyperLink class from ") + Utf8(linkClassFrom_));
  for (const auto& spec : DialogSpecs()) {
    SCOPED_TRACE(spec.label);
    fw::Window dialog = Create(spec.id);
    ASSERT_TRUE(dialog) << "error " << GetLastError();
    // The page's template has no WS_VISIBLE. It is shown here so that IsWindowVisible reveals each
    // control's own bit; the other dialogs stay hidden, and the visibility check below expects
    // false for all their controls.
    if (spec.id == IDD_PAGE) ShowWindow(dialog.get(), SW_SHOW);
    Pump();

    // The dialog's own size, mapped with its own font.
    RECT expectedClient{0, 0, spec.cx, spec.cy};
    // Scales by the dialog font's base units, x by a quarter and y by an eighth: with a base width
    // of 6, the page's 450 units become 675 pixels. Template sizes describe the client area, hence
    // the comparison with GetClientRect.
    ASSERT_TRUE(MapDialogRect(dialog.get(), &expectedClient));
    RECT client{};
    GetClientRect(dialog.get(), &client);
    EXPECT_EQ(client.right, expectedClient.right);
    EXPECT_EQ(client.bottom, expectedClient.bottom);

    int children = 0;
    // Counts direct children, to catch windows that the lookups by id below would never notice.
    for (HWND c = GetWindow(dialog.get(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, static_cast<int>(spec.controls.size()));

    for (const auto& want : spec.controls) {
      SCOPED_TRACE("control " + std::to_string(want.id));
      HWND control = GetDlgItem(dialog.get(), want.id);
      ASSERT_NE(control, nullptr);
      EXPECT_TRUE(SameClass(ClassOf(control), want.className)) << Utf8(ClassOf(control));
      EXPECT_EQ(IsWindowVisible(control) != 0, want.visible && spec.id == IDD_PAGE);

      // Both fields are needed, because the value means SS_BITMAP only under the static type mask.
      if (want.typeValue == SS_BITMAP && want.typeMask == kStaticKind) {
        // The named bitmap came out of the module mapped as data.
        EXPECT_NE(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        // Text and size are skipped: the text was a resource name, and an SS_BITMAP static sizes
        // itself to its picture.
        continue;
      }
      wchar_t text[256] = {};
      GetWindowTextW(control, text, 256);
      EXPECT_EQ(std::wstring(text), want.text) << Utf8(text);

      // The dialog manager converts position and size separately, so map them separately.
      RECT expected{want.x, want.y, want.cx, want.cy};
      // right and bottom carry the width and height here, not edges. Rounding makes the
      // difference: with a base width of 7, x 19 maps to 33 and cx 259 to 453, together 486, while
      // the edge 278 would map to 487.
      MapDialogRect(dialog.get(), &expected);
      RECT got = ControlRectInDialog(dialog.get(), control);
      EXPECT_EQ(got.left, expected.left);
      EXPECT_EQ(got.top, expected.top);
      if (!SameClass(ClassOf(control), L"HyperLink")) {  // the kit's links may fit themselves to their text
        EXPECT_EQ(got.right - got.left, expected.right);
        EXPECT_EQ(got.bottom - got.top, expected.bottom);
      }
    }
  }
}

TEST_F(RealDialogs, PageIsAHiddenChildOfItsHost) {
  fw::Window page = Create(IDD_PAGE);
  ASSERT_TRUE(page);
  // GetParent also returns the owner of a popup, so the WS_CHILD check below is what proves that
  // the page is a real child.
  EXPECT_EQ(GetParent(page.get()), host());
  // The host is visible, so this result comes from the page's own missing WS_VISIBLE.
  EXPECT_FALSE(IsWindowVisible(page.get()));
  LONG style = GetWindowLongW(page.get(), GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_TRUE(style & WS_CLIPCHILDREN);
}

// Compares with literals of its own and not with DialogSpecs, covering full-width punctuation and
// Latin letters within Chinese text.
TEST_F(RealDialogs, ChineseTextsReadBackVerbatim) {
  fw::Window page = Create(IDD_PAGE);
  ASSERT_TRUE(page);
  wchar_t text[128] = {};
  GetDlgItemTextW(page.get(), IDC_PAGE_CLEAN, text, 128);
  EXPECT_EQ(std::wstring(text), L"立即清理");
  GetDlgItemTextW(page.get(), IDC_PAGE_RESCUE_LINK, text, 128);
  EXPECT_EQ(std::wstring(text), L"如果怀疑电脑有严重问题，请用Mendra");

  // The confirm dialog names a different typeface from the page, and its text must still come back
  // unchanged.
  fw::Window confirm = Create(IDD_CONFIRM);
  ASSERT_TRUE(confirm);
  GetDlgItemTextW(confirm.get(), IDC_CONFIRM_TRUST, text, 128);
  EXPECT_EQ(std::wstring(text), L"设为信任");
}

}  // namespace
