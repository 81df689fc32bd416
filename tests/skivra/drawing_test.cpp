// Fonts, image objects, the picture loader and the caption object, drawn into memory bitmaps whose
// pixels the tests read back.
#include <gtest/gtest.h>

#include <string>

#include "tests/skivra/KitFixture.h"

using namespace kittest;

namespace {

// Drives the kit's fonts, images, pictures and captions through the interfaces LoadKit() hands
// out, and judges them by the handles, sizes and pixels they produce in a bitmap. The image tests
// share one strip of 30 x 10 pixels, made of red, green and half-transparent blue blocks 10 pixels
// wide. Loaded as a file it is one picture with state 0 alone; loaded as a resource with a state
// width of 10 it has states 0 to 2. The fixtures create a new image or caption before each test
// and release it afterwards.
constexpr int kStripResource = 7;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
// Blue at about half opacity over white: red and green drop to about half of 255, blue stays at
// 255. It is compared through SameColour because blending may round a channel differently.
constexpr COLORREF kHalfBlueOnWhite = RGB(128, 128, 255);

std::wstring StripFile() { return std::wstring(TEST_SOURCE_DIR) + L"\\tests\\skivra\\strip.png"; }

// The colour of the columns [x, x + count) on row y, or 1 (no colour) when they differ.
COLORREF Columns(const Dib& dib, int x, int count, int y) {
  // The value 1 is almost black, far from the strip's colours, so a mixed run fails any comparison
  // with them.
  COLORREF first = dib.At(x, y);
  // Each pixel is compared with the first and not with its neighbour, so a gradual drift along the
  // run is caught as well.
  for (int i = 1; i < count; ++i)
    if (!SameColour(dib.At(x + i, y), first)) return 1;
  return first;
}

TEST(KitFonts, BoldAndNormalFontsOfACjkFace) {
  IKitFonts* fonts = LoadKit().kit->GetFonts();
  ASSERT_NE(fonts, nullptr);
  // The argument picks the weight: 1 is the bold font, 0 the normal one.
  HFONT bold = fonts->GetFont(1), normal = fonts->GetFont(0);
  ASSERT_NE(bold, nullptr);
  ASSERT_NE(normal, nullptr);
  EXPECT_NE(bold, normal);
  // Asking again must return the same handle. The fonts are shared, which is why nothing here
  // deletes them.
  EXPECT_EQ(fonts->GetFont(1), bold);

  LOGFONTW lb{}, ln{};
  ASSERT_TRUE(GetObjectW(bold, sizeof(lb), &lb));
  ASSERT_TRUE(GetObjectW(normal, sizeof(ln), &ln));
  EXPECT_GE(lb.lfWeight, FW_BOLD);
  EXPECT_EQ(ln.lfWeight, FW_NORMAL);
  // GDI uses the sign of lfHeight to tell character height from cell height, so only the size
  // counts here: 9 points at 96 DPI are 9 * 96 / 72 = 12 pixels.
  EXPECT_EQ(std::abs(ln.lfHeight), 12);

  Dib dib(10, 10);
  for (HFONT font : {bold, normal}) {
    HGDIOBJ old = SelectObject(dib.dc(), font);
    WORD glyphs[4] = {};
    // With this flag a character the face lacks comes back as 0xFFFF; without it a default glyph
    // would be reported and the loop below could not tell the difference.
    ASSERT_EQ(GetGlyphIndicesW(dib.dc(), L"确定取消", 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 4u);
    for (WORD g : glyphs) EXPECT_NE(g, 0xFFFF) << "the face has no Chinese glyphs";
    SelectObject(dib.dc(), old);
  }
}

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadKit().kit, nullptr);
    image_ = LoadKit().kit->CreateImage();
    ASSERT_NE(image_, nullptr);
  }
  // GoogleTest also calls this when the last assertion in SetUp fails. image_ is then still null,
  // which ReleaseImage accepts.
  void TearDown() override { LoadKit().kit->ReleaseImage(&image_); }

  IKitImage* image_ = nullptr;
};

TEST_F(ImageTest, StartsEmptyAndStaysEmptyWhenAFileIsMissing) {
  EXPECT_NE(image_->IsEmpty(), 0);
  EXPECT_EQ(image_->LoadFile(L"Z:\\no\\such\\picture.png", 0), 0);
  EXPECT_NE(image_->IsEmpty(), 0);
  // Starts at 1 so that the zero checked below proves that a failed GetSize clears the caller's
  // value.
  SIZE size{1, 1};
  EXPECT_EQ(image_->GetSize(&size), 0);
  EXPECT_EQ(size.cx, 0);
  Dib dib(10, 10);
  EXPECT_EQ(image_->DrawImageState(dib.dc(), nullptr, 0, 0, 0), 0);
  EXPECT_EQ(image_->LoadResource(GetModuleHandleW(nullptr), 999, L"PNG", 10), 0);
}

TEST_F(ImageTest, AFileIsOnePictureDrawnWholeOrClippedWithAlpha) {
  ASSERT_NE(image_->LoadFile(StripFile().c_str(), 0), 0);
  EXPECT_EQ(image_->IsEmpty(), 0);
  SIZE size{};
  ASSERT_NE(image_->GetSize(&size), 0);
  EXPECT_EQ(size.cx, 30);
  EXPECT_EQ(size.cy, 10);

  Dib dib(50, 20);
  // Drawn at 5, 5 the red columns are 5 to 14, the green 15 to 24 and the blue 25 to 34, on rows 5
  // to 14. Column 35 and row 15 are the first outside and must stay white.
  ASSERT_NE(image_->DrawImageState(dib.dc(), nullptr, 5, 5, 0), 0);
  EXPECT_EQ(Columns(dib, 5, 10, 5), kRed);
  EXPECT_EQ(Columns(dib, 15, 10, 14), kGreen);
  EXPECT_TRUE(SameColour(Columns(dib, 25, 10, 9), kHalfBlueOnWhite));
  EXPECT_EQ(dib.At(35, 5), kWhite);
  EXPECT_EQ(dib.At(5, 15), kWhite);
  EXPECT_EQ(image_->DrawImageState(dib.dc(), nullptr, 5, 5, 1), 0) << "a file is not a strip";

  dib.Fill(kWhite);
  // A width of 13 covers columns 5 to 17, which is all ten red columns and three green ones, so
  // column 18 stays white.
  ASSERT_NE(image_->DrawClipped(dib.dc(), nullptr, 5, 5, 13), 0);
  EXPECT_EQ(Columns(dib, 5, 10, 5), kRed);
  EXPECT_EQ(Columns(dib, 15, 3, 5), kGreen);
  EXPECT_EQ(dib.At(18, 5), kWhite);
}

TEST_F(ImageTest, StatesOfAStripFromAResource) {
  // The type name is in lower case here and in upper case in the other tests; both spellings must
  // find the resource.
  ASSERT_NE(image_->LoadResource(GetModuleHandleW(nullptr), kStripResource, L"png", 10), 0);
  struct Case {
    int state;
    COLORREF colour;
  } cases[] = {{0, kRed}, {1, kGreen}, {2, kHalfBlueOnWhite}};
  Dib dib(40, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // State 2 blends with what lies beneath it. Without a fresh white ground it would mix with the
    // green of the case before.
    dib.Fill(kWhite);
    ASSERT_NE(image_->DrawImageState(dib.dc(), nullptr, 7, 3, c.state), 0);
    EXPECT_TRUE(SameColour(Columns(dib, 7, 10, 3), c.colour));
    EXPECT_TRUE(SameColour(Columns(dib, 7, 10, 12), c.colour));
    EXPECT_EQ(dib.At(6, 3), kWhite);
    EXPECT_EQ(dib.At(17, 3), kWhite);
    EXPECT_EQ(dib.At(7, 13), kWhite);
  }
  // The strip has states 0 to 2, so the numbers just past either end are refused.
  EXPECT_EQ(image_->DrawImageState(dib.dc(), nullptr, 7, 3, 3), 0);
  EXPECT_EQ(image_->DrawImageState(dib.dc(), nullptr, 7, 3, -1), 0);

  // Clipped drawing shows state 0 only, and never more of it than the state is wide.
  for (int width : {1, 4, 10, 25}) {
    SCOPED_TRACE(width);
    dib.Fill(kWhite);
    ASSERT_NE(image_->DrawClipped(dib.dc(), nullptr, 2, 2, width), 0);
    // A state is 10 columns wide, so a width of 25 draws columns 2 to 11 and must leave column 12
    // white instead of running on into green.
    int drawn = std::min(width, 10);
    EXPECT_EQ(Columns(dib, 2, drawn, 2), kRed);
    EXPECT_EQ(dib.At(2 + drawn, 2), kWhite);
  }
  dib.Fill(kWhite);
  // A width of zero counts as success that draws nothing, unlike a bad state number, which returns
  // 0.
  EXPECT_NE(image_->DrawClipped(dib.dc(), nullptr, 2, 2, 0), 0);
  EXPECT_EQ(dib.CountOther(kWhite, {0, 0, 40, 20}), 0);
}

TEST_F(ImageTest, BoundsClipTheDrawing) {
  ASSERT_NE(image_->LoadResource(GetModuleHandleW(nullptr), kStripResource, L"PNG", 10), 0);
  Dib dib(40, 20);
  // Right and bottom are exclusive. State 1 at 5, 5 would reach column and row 14, but the bounds
  // leave only columns 5 to 9 and rows 5 to 7.
  RECT bounds{0, 0, 10, 8};
  ASSERT_NE(image_->DrawImageState(dib.dc(), &bounds, 5, 5, 1), 0);
  EXPECT_EQ(Columns(dib, 5, 5, 5), kGreen);
  EXPECT_EQ(dib.At(10, 5), kWhite);
  EXPECT_EQ(dib.At(5, 8), kWhite);
  // The context's own clipping is left as it was.
  RECT box{};
  EXPECT_EQ(GetClipBox(dib.dc(), &box), SIMPLEREGION);
  // Had the bounds been left selected as the clip region, this would be 10.
  EXPECT_EQ(box.right, 40);
}

TEST_F(ImageTest, DrawsIntoADeviceBitmapToo) {
  ASSERT_NE(image_->LoadResource(GetModuleHandleW(nullptr), kStripResource, L"PNG", 10), 0);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's DC, because a new memory DC holds a monochrome bitmap and would yield
  // another monochrome one.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 30, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 30, 20};
  // The contents of a new bitmap are not defined, and the half-transparent state needs a known
  // ground to blend with.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_NE(image_->DrawImageState(dc, nullptr, 3, 3, 2), 0);
  EXPECT_TRUE(SameColour(GetPixel(dc, 3, 3), kHalfBlueOnWhite));
  EXPECT_TRUE(SameColour(GetPixel(dc, 12, 12), kHalfBlueOnWhite));
  EXPECT_EQ(GetPixel(dc, 13, 3), kWhite);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST(KitImages, ReleaseClearsThePointerAndIgnoresNull) {
  IKitImage* image = LoadKit().kit->CreateImage();
  ASSERT_NE(image, nullptr);
  LoadKit().kit->ReleaseImage(&image);
  EXPECT_EQ(image, nullptr);
  LoadKit().kit->ReleaseImage(&image);
  LoadKit().kit->ReleaseImage(nullptr);
}

// The colour of a bitmap's pixel, read through a DC.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  // A bitmap can be selected into only one DC at a time, so it is taken out again before
  // returning. Otherwise the next call, or the caller's DeleteObject, would fail.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

TEST(KitPictures, LoadsABitmapTheCallerOwns) {
  IKitPictures* pictures = LoadKit().kit->GetPictures();
  ASSERT_NE(pictures, nullptr);
  HBITMAP bitmap = pictures->Load(StripFile().c_str());
  ASSERT_NE(bitmap, nullptr);
  BITMAP info{};
  ASSERT_TRUE(GetObjectW(bitmap, sizeof(info), &info));
  EXPECT_EQ(info.bmWidth, 30);
  EXPECT_EQ(info.bmHeight, 10);
  EXPECT_EQ(PixelOf(bitmap, 15, 5), kGreen);
  // Transparent parts take the dialog background.
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Half of the ground shows through and blue adds about 127. A face of 240, 240, 240 gives 120,
  // 120, 247; the tolerance of 3 absorbs rounding.
  COLORREF expected = RGB(GetRValue(face) / 2, GetGValue(face) / 2, 127 + GetBValue(face) / 2);
  EXPECT_TRUE(SameColour(PixelOf(bitmap, 25, 5), expected, 3));
  EXPECT_TRUE(DeleteObject(bitmap));

  EXPECT_EQ(pictures->Load(L"Z:\\no\\such\\picture.png"), nullptr);
  EXPECT_EQ(pictures->Load(nullptr), nullptr);
  EXPECT_EQ(pictures->Load(L""), nullptr);
}

TEST(KitPictures, RelativePathsAreRelativeToTheConfigurationFolder) {
  std::wstring lang = std::wstring(TEST_SUITE_DIR) + L"\\lang";
  std::wstring config = lang + L"\\config";
  // The results are ignored because an existing folder makes the call fail. The parent comes first
  // since CreateDirectoryW makes one level only.
  CreateDirectoryW(lang.c_str(), nullptr);
  CreateDirectoryW(config.c_str(), nullptr);
  // The process id keeps test runs at the same time from overwriting or deleting each other's
  // copy.
  std::wstring name = L"skivra-test-" + std::to_wstring(GetCurrentProcessId()) + L".png";
  std::wstring copy = config + L"\\" + name;
  ASSERT_TRUE(CopyFileW(StripFile().c_str(), copy.c_str(), FALSE));

  HBITMAP bitmap = LoadKit().kit->GetPictures()->Load(name.c_str());
  // From here on the checks do not stop the test, so that the copy is deleted at the end even when
  // a load fails.
  EXPECT_NE(bitmap, nullptr);
  if (bitmap) DeleteObject(bitmap);
  IKitImage* image = LoadKit().kit->CreateImage();
  EXPECT_NE(image->LoadFile((L"..\\config\\" + name).c_str(), 0), 0);
  LoadKit().kit->ReleaseImage(&image);
  DeleteFileW(copy.c_str());
}

class CaptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(LoadKit().kit2, nullptr);
    caption_ = LoadKit().kit2->CreateCaption();
    ASSERT_NE(caption_, nullptr);
    ASSERT_NE(caption_->Attach(window_.get()), 0);
    // The centring and tip checks below rely on these numbers: the rectangle is 100 x 20 with its
    // centre at 60, 15.
    caption_->SetRect(10, 5, 110, 25);
  }
  void TearDown() override { caption_->Release(); }

  TestWindow window_{200, 60};
  IKitCaption* caption_ = nullptr;
};

TEST_F(CaptionTest, DrawsTheTextCentredInItsRectangle) {
  caption_->SetCaption(L"开始扫描");
  Dib dib(130, 40);
  RECT out{};
  ASSERT_NE(caption_->Draw(&out, dib.dc(), 4, 4, 101), 0);
  RECT ink = dib.BoundsOfOther(kWhite);
  ASSERT_FALSE(IsRectEmpty(&ink));
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 110);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 25);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 60, 3);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 15, 3);
  EXPECT_LE(out.left, ink.left);
  EXPECT_GE(out.right, ink.right);
  // Transparent background: only the glyphs changed the bitmap.
  EXPECT_EQ(dib.At(11, 6), kWhite);
}

TEST_F(CaptionTest, OffersATipOnlyWhenTheTextDoesNotFit) {
  // Filled beforehand so that the empty string checked below proves the call clears the buffer
  // when it has no tip to give.
  wchar_t tip[256] = L"x";
  caption_->SetCaption(L"扫描");
  EXPECT_EQ(caption_->TipAt(50, 15, tip, 256), 0);
  EXPECT_STREQ(tip, L"");

  // These 22 characters would overrun the 100 pixels of the rectangle even at 5 pixels each.
  const wchar_t* longer = L"这是一个非常长的按钮标题文字会超出按钮的宽度";
  caption_->SetCaption(longer);
  ASSERT_NE(caption_->TipAt(50, 15, tip, 256), 0);
  EXPECT_STREQ(tip, longer);
  EXPECT_EQ(caption_->TipAt(150, 15, tip, 256), 0) << "outside the rectangle";
  wchar_t small[4];
  // Room for four characters means three of text and the terminator: a long tip is cut, not
  // refused.
  ASSERT_NE(caption_->TipAt(50, 15, small, 4), 0);
  EXPECT_EQ(std::wstring(small), std::wstring(longer, 3));
}

}  // namespace
