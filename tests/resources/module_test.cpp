// The localised resource module lang\chs\Brambix.dll as the page reads it: mapped as data, its
// numbered texts, the plug-in menu, the bitmaps and the start-button picture.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "resources/resource.h"
#include "tests/resources/ResourceTestSupport.h"

using restest::Utf8;

namespace {

// Fixture for the tests that read the mapped module. The ASSERT in SetUp makes gtest skip the test
// body when the module can't be mapped, so the tests use module() without checking it again.
class LangModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = restest::LoadLangModule();
    ASSERT_TRUE(module_) << "cannot map " << Utf8(restest::LangModulePath()) << " error " << GetLastError();
  }
  HMODULE module() const { return module_.get(); }

 private:
  fw::Module module_;
};

// One expected row. The pointer refers to a string literal, so rows can be copied freely and need
// no cleanup.
struct NumberedText {
  UINT id;
  const wchar_t* text;
};

// Every numbered text the page module uses, verbatim (\r\n and \n are the line breaks the texts hold).
const NumberedText kTexts[] = {
    {6, L"立即清理"},
    {7, L"信任插件"},
    {8, L"扫描"},
    {9, L"已信任插件(%d)"},
    {12, L"已信任插件"},
    {16, L"您已经信任了 %d 款插件，您随时可以取消已信任的插件"},
    {17, L"重新扫描"},
    {21, L"安装文件（%d个目录，%d个文件）"},
    {22, L"注册表信息（%d个项目）"},
    {23, L"以下是插件 \"%s\" 的详细信息："},
    {25, L"取消"},
    {44, L"清理插件可以给浏览器和系统瘦身，提高电脑和浏览器速度。"},
    {45, L"小提示：点击“开始扫描”找出系统中的差评插件"},
    {50, L"添加时间"},
    {51, L"http://bbs.tessaly.example/index.php?c=edittopic&a=add&bid=3302713&name=%B6%F1%D2%E2%C8%ED%BC%FE%2F%B2%E5%BC%FE"},
    {52, L"确定"},
    {53, L"[.]bold=true;size=10[/.]部分项目可能需要系统管理员权限方可修复！\r\n[.]bold=false;size=9;[/.]您目前以非管理员账户登陆系统，部分项目可能需要系统管理员权\r\n限才可以修复。如果您发现有些项目始终不能修复成功，请使用管\r\n理员账户登陆系统并重试"},
    {54, L"修复建议保留的插件，可能导致相关软件功能异常，无法正常工作。建议您谨慎选择。"},
    {55, L"信任"},
    {56, L"显示全部"},
    {40001, L"%2.1f 分"},
    {40002, L"%2.1f分  投票"},
    {40006, L"可以清理的插件（%d）"},
    {40007, L"其他类别"},
    {40009, L"取消"},
    {40010, L"建议保留的插件（%d）"},
    {40011, L"差评插件（%d）"},
    {40014, L"投票-%s"},
    {40015, L"插件清理"},
    {40017, L"暂无投票"},
    {40018, L"清理其它插件 - %s - %s\r\n"},
    {40019, L"清理差评插件 - %s - %s\r\n"},
    {40020, L"清理时需要关闭IE，请先保存相关数据，以免在清理过程中造成数据丢失。\n点确定将关闭IE进行清除，点取消将进行常规清除。"},
    {40021, L"清理时需要重启资源管理器和关闭IE，请先保存相关数据，以免在清理过程中造成数据丢失。\n点确定将关闭资源管理器和IE进行清除，点取消将进行常规清除。"},
    {40022, L"清理时需要重启资源管理器，请先保存相关数据，以免在清理过程中造成数据丢失。\n点确定将关闭资源管理器进行清除，点取消将进行常规清除。"},
    {40024, L"类型："},
    {40025, L"该插件添加了ActiveX对象"},
    {40026, L"该插件添加了COM组件注册表项"},
    {40027, L"该插件添加了IE右键菜单项"},
    {40028, L"该插件添加了IE地址栏挂钩"},
    {40029, L"该插件添加了IE工具条"},
    {40030, L"该插件添加了IE工具栏额外项"},
    {40031, L"该插件添加了IE收藏夹快捷方式"},
    {40032, L"该插件添加了IE高级选项额外项"},
    {40033, L"该插件添加了Windows自启动项"},
    {40034, L"该插件添加了应用程序配置文件"},
    {40035, L"该插件添加了开始菜单快捷方式"},
    {40036, L"该插件添加了浏览器辅助对象"},
    {40037, L"该插件添加了程序注册表项"},
    {40038, L"该插件添加了软件安装/卸载项"},
    {40040, L"路径："},
    {40041, L"过多的插件会拖慢电脑及浏览器的速度，您可以根据每个插件的情况酌情删除"},
    {40042, L"操作"},
    {40043, L"继续修复"},
};

// The check runs from the table to the module: every row must be present and equal, but a text
// that exists only in the module goes unnoticed. A new text therefore needs its own row in kTexts
// to be covered.
TEST_F(LangModule, NumberedTextsAreVerbatim) {
  for (const auto& t : kTexts) {
    const wchar_t* raw = nullptr;
    // Length 0 asks for a pointer to the text in the resource, so nothing is cut to a buffer.
    int length = LoadStringW(module(), t.id, reinterpret_cast<wchar_t*>(&raw), 0);
    ASSERT_GT(length, 0) << "text " << t.id << " missing";
    // Texts in a string table are stored with a length and without a closing zero, so the copy
    // must use the returned length. Reading from raw up to a zero would run on into the texts that
    // follow.
    std::wstring loaded(raw, length);
    EXPECT_EQ(loaded, std::wstring(t.text)) << "text " << t.id << ": " << Utf8(loaded);
  }
}

// Fills a numbered text the way the page does: msvcrt's wide printf, where %s is a wide string.
std::wstring Fill(HMODULE module, UINT id, ...) {
  // Both buffers start zeroed. A missing id thus leaves an empty format and an empty result, which
  // fails the caller's comparison instead of printing garbage.
  wchar_t format[512] = {};
  LoadStringW(module, id, format, 512);
  wchar_t out[512] = {};
  va_list args;
  va_start(args, id);
  // _vsnwprintf writes no closing zero when the output reaches the limit. Passing 511 for a buffer
  // of 512 zeroed characters keeps the last one as terminator. The compiler can't check the
  // arguments against a format loaded at run time, so callers must pass a double for %f, an int
  // for %d and a wide string for %s.
  _vsnwprintf(out, 511, format, args);
  va_end(args);
  return out;
}

TEST_F(LangModule, FormatsFillAsTheirUsersExpect) {
  EXPECT_EQ(Fill(module(), IDS_SCORE, 7.5), L"7.5 分");
  // The 2 in "%2.1f" is a minimum width and cuts nothing: 10.0 comes out as the four characters
  // "10.0".
  EXPECT_EQ(Fill(module(), IDS_SCORE_VOTE, 10.0), L"10.0分  投票");
  EXPECT_EQ(Fill(module(), IDS_DETAIL_HEADING, L"A&B"), L"以下是插件 \"A&B\" 的详细信息：");
  // The order of the numbers matters, directories first and then files: 2, 3 gives "2个目录，3个文件".
  EXPECT_EQ(Fill(module(), IDS_DETAIL_FILES_ROOT, 2, 3), L"安装文件（2个目录，3个文件）");
  EXPECT_EQ(Fill(module(), IDS_TRUSTED_LINK_COUNTED, 4), L"已信任插件(4)");
  EXPECT_EQ(Fill(module(), IDS_LOG_BAD_PLUGIN, L"X", L""), L"清理差评插件 - X - \r\n");
  EXPECT_EQ(Fill(module(), IDS_VOTE_CAPTION, L"工具条"), L"投票-工具条");
}

TEST_F(LangModule, ReportAddressIsAFixedAddressOnAnInventedHost) {
  wchar_t buffer[512];
  // The buffer is not initialised, so this must stop the test on a failed load before a string is
  // built from it.
  ASSERT_GT(LoadStringW(module(), IDS_REPORT_ADDRESS, buffer, 512), 0);
  std::wstring address(buffer);
  const std::wstring prefix = L"http://bbs.tessaly.example/index.php?";
  EXPECT_EQ(address.compare(0, prefix.size(), prefix), 0) << Utf8(address);
  // The query already holds per-cent escapes: the page appends "&lang=..." to it, it never uses it
  // as a format.
  EXPECT_NE(address.find(L"&name=%B6%F1%D2%E2%C8%ED%BC%FE%2F%B2%E5%BC%FE"), std::wstring::npos);
}

TEST_F(LangModule, PluginMenuHasItsCommandsInOrder) {
  fw::Menu menu(LoadMenuW(module(), MAKEINTRESOURCEW(IDR_PLUGIN_MENU)));
  ASSERT_TRUE(menu);
  ASSERT_EQ(GetMenuItemCount(menu.get()), 1);
  // The loaded menu is only a bar with a single entry; the commands sit in the popup below it. The
  // popup belongs to that menu and is destroyed with it, so it gets no owner of its own here.
  HMENU popup = GetSubMenu(menu.get(), 0);
  ASSERT_NE(popup, nullptr);
  struct Item {
    UINT id;  // 0: separator
    const wchar_t* text;
  };
  const Item expected[] = {{ID_PLUGIN_CLEAN, L"清理此插件"},       {ID_PLUGIN_TRUST, L"信任此插件"},
                           {0, nullptr},                          {ID_PLUGIN_SEE_DETAIL, L"查看详细信息"},
                           {ID_PLUGIN_SEE_REVIEWS, L"看看网友评论"}, {ID_PLUGIN_SEARCH, L"搜索该插件"}};
  // Has to be fatal: the loop below uses one index for both the table and the popup.
  ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(std::size(expected)));
  // The loop compares ids through the names in resource.h and would follow a changed number there.
  // These lines pin the numbers themselves.
  EXPECT_EQ(ID_PLUGIN_SEE_DETAIL, 32771);
  EXPECT_EQ(ID_PLUGIN_SEARCH, 32772);
  EXPECT_EQ(ID_PLUGIN_CLEAN, 32773);
  EXPECT_EQ(ID_PLUGIN_TRUST, 32774);
  EXPECT_EQ(ID_PLUGIN_SEE_REVIEWS, 32775);
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
    wchar_t text[64] = {};
    MENUITEMINFOW info{sizeof info};
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 64;
    // TRUE looks the item up by position, which also reaches the separator and checks the order of
    // the commands.
    ASSERT_TRUE(GetMenuItemInfoW(popup, i, TRUE, &info)) << "item " << i;
    // A null text marks the separator row. Only the type is checked for it; the continue keeps the
    // null pointer away from the string comparison below.
    if (!expected[i].text) {
      EXPECT_TRUE(info.fType & MFT_SEPARATOR) << "item " << i;
      continue;
    }
    EXPECT_FALSE(info.fType & MFT_SEPARATOR) << "item " << i;
    EXPECT_EQ(info.wID, expected[i].id) << "item " << i;
    EXPECT_EQ(std::wstring(text), expected[i].text) << "item " << i << ": " << Utf8(text);
  }
}

// A bitmap resource of the module with its pixels readable.
class ModuleBitmap {
 public:
  // LR_CREATEDIBSECTION keeps the bitmap in its stored format instead of converting it to the
  // display's, so the colour depth and pixel values read later are those of the resource.
  // Selecting it into the memory DC is what lets At() use GetPixel.
  ModuleBitmap(HMODULE module, const wchar_t* name)
      : bitmap_(static_cast<HBITMAP>(LoadImageW(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))),
        dc_(CreateCompatibleDC(nullptr)) {
    if (bitmap_) GetObjectW(bitmap_.get(), sizeof section_, &section_);
    if (bitmap_ && dc_) selected_ = SelectObject(dc_.get(), bitmap_.get());
  }
  // A bitmap can't be deleted while it is selected into a DC. This body runs before the members
  // are destroyed, so the DC gets its first object back in time.
  ~ModuleBitmap() {
    if (selected_) SelectObject(dc_.get(), selected_);
  }
  ModuleBitmap(const ModuleBitmap&) = delete;
  ModuleBitmap& operator=(const ModuleBitmap&) = delete;

  // Check this before reading anything: without a bitmap the sizes stay 0 and GetPixel returns
  // CLR_INVALID instead of a colour.
  explicit operator bool() const { return bitmap_ && dc_; }
  int width() const { return section_.dsBm.bmWidth; }
  int height() const { return section_.dsBm.bmHeight; }
  int bitsPerPixel() const { return section_.dsBm.bmBitsPixel; }
  COLORREF At(int x, int y) const { return GetPixel(dc_.get(), x, y); }

 private:
  fw::Bitmap bitmap_;
  fw::MemoryDc dc_;
  HGDIOBJ selected_ = nullptr;
  DIBSECTION section_{};
};

TEST_F(LangModule, BitmapsHaveTheirSizes) {
  struct Case {
    const wchar_t* name;
    const char* label;
    int width, height;
  };
  const Case cases[] = {
      {MAKEINTRESOURCEW(IDB_CHECK_EMPTY), "2005 empty check box", 13, 13},
      {MAKEINTRESOURCEW(IDB_CHECK_TICKED), "2006 ticked check box", 13, 13},
      {MAKEINTRESOURCEW(IDB_PLUS_BOX), "500 plus box", 9, 9},
      {MAKEINTRESOURCEW(IDB_MINUS_BOX), "501 minus box", 9, 9},
      {MAKEINTRESOURCEW(IDB_WELCOME_EMBLEM), "2033 welcome emblem", 18, 18},
      {kStatusBitmapName, "IDB_BITMAP_WARING", 24, 24},
  };
  for (const auto& c : cases) {
    ModuleBitmap bitmap(module(), c.name);
    ASSERT_TRUE(bitmap) << c.label;
    EXPECT_EQ(bitmap.width(), c.width) << c.label;
    EXPECT_EQ(bitmap.height(), c.height) << c.label;
    // The depth is that of the stored bitmap, because the loader doesn't convert it to the
    // screen's.
    EXPECT_EQ(bitmap.bitsPerPixel(), 24) << c.label;
  }
}

// The list draws the check boxes with white as the transparent colour: only their corners are white,
// so the box keeps its face on a selected (blue) row and its corners look rounded.
TEST_F(LangModule, CheckBoxesAreWhiteOnlyAtTheCorners) {
  const COLORREF white = RGB(255, 255, 255);
  ModuleBitmap empty(module(), MAKEINTRESOURCEW(IDB_CHECK_EMPTY));
  ModuleBitmap ticked(module(), MAKEINTRESOURCEW(IDB_CHECK_TICKED));
  ASSERT_TRUE(empty && ticked);
  int differing = 0;
  for (int y = 0; y < 13; ++y)
    for (int x = 0; x < 13; ++x) {
      // True for four of the 169 pixels: (0,0), (12,0), (0,12) and (12,12). Comparing "is white"
      // with this flag checks both ways, so a white pixel elsewhere fails just like a coloured
      // corner.
      bool corner = (x == 0 || x == 12) && (y == 0 || y == 12);
      EXPECT_EQ(empty.At(x, y) == white, corner) << "empty box at " << x << "," << y;
      EXPECT_EQ(ticked.At(x, y) == white, corner) << "ticked box at " << x << "," << y;
      if (empty.At(x, y) != ticked.At(x, y)) ++differing;
    }
  EXPECT_GT(differing, 10) << "the tick is hardly visible";
}

TEST_F(LangModule, PlusAndMinusBoxesDifferOnlyInTheUpright) {
  ModuleBitmap plus(module(), MAKEINTRESOURCEW(IDB_PLUS_BOX));
  ModuleBitmap minus(module(), MAKEINTRESOURCEW(IDB_MINUS_BOX));
  ASSERT_TRUE(plus && minus);
  // All three channels must be below 100, so a strong single colour such as pure red doesn't count
  // as dark.
  auto dark = [](COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; };
  // In a 9 by 9 picture (4,4) is the centre. Row 4 holds the horizontal bar and column 4 the
  // upright, so (4,2) below tells the two boxes apart.
  EXPECT_TRUE(dark(plus.At(4, 4)) && dark(minus.At(4, 4)));  // the bar of both
  EXPECT_TRUE(dark(plus.At(2, 4)) && dark(minus.At(6, 4)));
  EXPECT_TRUE(dark(plus.At(4, 2)));  // the upright of the plus only
  EXPECT_FALSE(dark(minus.At(4, 2)));
  EXPECT_EQ(minus.At(2, 2), RGB(255, 255, 255));
}

TEST_F(LangModule, StartButtonPictureHasThreeDistinctStates) {
  // The page asks for the type in small letters; resource type names do not depend on case.
  HRSRC found = FindResourceW(module(), MAKEINTRESOURCEW(IDR_START_BUTTON_PNG), L"png");
  ASSERT_NE(found, nullptr);
  // Equal handles show that both spellings of the type lead to the same resource entry.
  EXPECT_EQ(found, FindResourceW(module(), MAKEINTRESOURCEW(IDR_START_BUTTON_PNG), kPngResourceType));
  HGLOBAL loaded = LoadResource(module(), found);
  ASSERT_NE(loaded, nullptr);
  const void* data = LockResource(loaded);
  DWORD size = SizeofResource(module(), found);
  ASSERT_NE(data, nullptr);
  // Makes sure the eight signature bytes compared next lie inside the resource.
  ASSERT_GT(size, 8u);
  EXPECT_EQ(memcmp(data, "\x89PNG\r\n\x1a\n", 8), 0);

  restest::GdiPlus gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  restest::Picture strip = restest::DecodePicture(data, size);
  ASSERT_TRUE(strip.ok);
  EXPECT_EQ(strip.width, 585u);
  EXPECT_EQ(strip.height, 60u);
  // The size checks above only record a failure, so this return keeps the pixel reads below from
  // running on a picture of another size.
  if (strip.width != 585u || strip.height != 60u) return;
  EXPECT_EQ(START_BUTTON_STATES * START_BUTTON_STATE_WIDTH, 585);

  // Outside the rounded corners each state is transparent; its face is opaque and coloured
  // differently in the normal, hover and pressed states.
  uint32_t face[3];
  for (int s = 0; s < 3; ++s) {
    // The states lie side by side. With a width of 195 they start at 0, 195 and 390, and left +
    // 194 is the last column of each, up to 584 in the 585 wide strip.
    UINT left = s * START_BUTTON_STATE_WIDTH;
    EXPECT_EQ(restest::Picture::Alpha(strip.At(left, 0)), 0) << "state " << s;
    EXPECT_EQ(restest::Picture::Alpha(strip.At(left + 194, 59)), 0) << "state " << s;
    // The same spot is sampled in every state, so a difference comes from the state's colour and
    // not from the position.
    face[s] = strip.At(left + 180, 12);
    EXPECT_EQ(restest::Picture::Alpha(face[s]), 255) << "state " << s;
  }
  EXPECT_NE(face[0], face[1]);
  EXPECT_NE(face[0], face[2]);
  EXPECT_NE(face[1], face[2]);
}

TEST(LangModuleFile, IsResourcesOnly) {
  // The module is mapped as data and also handed to the UI kit: it must hold no code to run, so no
  // entry point and no imports.
  std::vector<uint8_t> file = restest::ReadFileBytes(restest::LangModulePath());
  ASSERT_GT(file.size(), sizeof(IMAGE_DOS_HEADER));
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  ASSERT_LT(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32), file.size());
  // This is the 32-bit header layout. In a 64-bit image the data directories lie at another
  // offset, so a 64-bit module would need IMAGE_NT_HEADERS64 here.
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(file.data() + dos->e_lfanew);
  ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
  EXPECT_TRUE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL);
  EXPECT_EQ(nt->OptionalHeader.AddressOfEntryPoint, 0u);
  EXPECT_GT(nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].Size, 0u);

  // The linker always writes an import directory; it must hold only its terminating descriptor.
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // A module without any import directory meets the rule too, and there is no descriptor to look
  // at.
  if (imports.VirtualAddress == 0) return;
  auto section = IMAGE_FIRST_SECTION(nt);
  const IMAGE_IMPORT_DESCRIPTOR* first = nullptr;
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    // The directory gives an address in the mapped image, while the bytes here are laid out as on
    // disk. The section that contains the address supplies the shift: address 0x2010 in a section
    // at 0x2000 with raw data at 0x400 is file offset 0x410.
    DWORD rva = imports.VirtualAddress;
    if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->SizeOfRawData) {
      size_t offset = rva - section->VirtualAddress + section->PointerToRawData;
      if (offset + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= file.size())
        first = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(file.data() + offset);
    }
  }
  // Still null when no section covers the address or the descriptor would reach past the end of
  // the file.
  ASSERT_NE(first, nullptr);
  // The list of imports ends with a zeroed descriptor, so a zero name in the first one means the
  // list is empty.
  EXPECT_EQ(first->Name, 0u) << "the module imports a DLL";
}

TEST(LangModuleFile, CarriesVersionInformation) {
  std::wstring path = restest::LangModulePath();
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  wchar_t* value = nullptr;
  UINT length = 0;
  // The eight hex digits name the language and code page of the string table, and the query fails
  // if the strings are stored under another pair. The value returned points into info, which must
  // outlive it.
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\080404b0\\OriginalFilename",
                             reinterpret_cast<void**>(&value), &length));
  EXPECT_EQ(std::wstring(value), L"Brambix.dll");
}

}  // namespace
