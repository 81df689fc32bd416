// The UI configuration store over real files: which elements it takes, how names match, the
// line-break rule, and what a file that cannot be loaded leaves behind.
#include <gtest/gtest.h>

#include "framework/ComPtr.h"
#include "framework/Handles.h"
#include "services/SuiteServices.h"
#include "tests/uikit/KitChoice.h"
#include "tests/uikit/TestFiles.h"
#include "uikit/UIConfig.h"

namespace {

// Each test gets a new fixture, so counters, files and tables start fresh. The kit is installed
// globally and must be taken out again in TearDown, because kit_ dies with the fixture.
class UIConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { services::SetKitForTesting(&kit_); }
  void TearDown() override { services::SetKitForTesting(nullptr); }

  // Puts the given markup inside a Brambix root and returns the full path. The declared encoding
  // matches the bytes WriteUtf16 produces. EXPECT is used because ASSERT cannot return from a
  // function with a result.
  std::wstring Write(const std::wstring& name, const std::wstring& uiConfig) {
    std::wstring path = folder_ / name;
    EXPECT_TRUE(testfiles::WriteUtf16(
        path, L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Brambix>" + uiConfig + L"</Brambix>"));
    return path;
  }

  // Members are destroyed in reverse order, so declaring the apartment first keeps COM initialised
  // until the others are gone.
  fw::ComApartment com_;
  testkit::FakeKit kit_;
  testfiles::TempFolder folder_{L"uiconfig"};
  UIConfig config_;
};

// Each table mixes usable entries with ones lacking a single attribute or marked unused, so a
// lookup that fails points to one rule. In this raw string, \n stays a backslash and an n, and
// &#10; is left for the XML reader to resolve.
const wchar_t kSample[] = LR"(
<UIConfig>
  <Picture>
    <PicItem Used="1" Name=" RedStar " Type="png" Path=" pictures\red.png "/>
    <PicItem Used="1" Name="Busy" Type="png" Path="busy.png"/>
    <PicItem Used="0" Name="Unused" Type="png" Path="unused.png"/>
    <PicItem Name="NoUsed" Type="png" Path="nou.png"/>
  </Picture>
  <Text>
    <TextItem Used="1" Name="  SoftName  " Type="t" Value="  插件名称  "/>
    <TextItem Used="1" Name="softname" Type="t" Value="second"/>
    <TextItem Used="0x1" Name="Lines" Type="t" Value="one\ntwo\\nthree\n"/>
    <TextItem Used="1" Name="Broken" Type="t" Value="first&#10;second"/>
    <TextItem Used="1" Name="NoType" Value="skipped"/>
    <TextItem Used="0" Name="Off" Type="t" Value="off"/>
    <TextItem Name="Absent" Type="t" Value="absent"/>
    <TextItem Used="1" Name="Caption" Type="t" Value="标题"/>
    <TextItem Used="1" Name="BusyText" Type="t" Value="正在扫描 %d"/>
  </Text>
  <Prompt>
    <PromptItem Used="1" Name="Scaning" PictureName="Busy" TextName="BusyText"/>
    <PromptItem Used="1" Name="NoPicture" PictureName="Missing" TextName="Missing"/>
    <PromptItem Used="1" Name="NoTextName" PictureName="Busy"/>
  </Prompt>
  <Win>
    <WinItem Used="1" Name="PluginDetailInfo" IconName="i" CaptionName="Caption" Width="0x258" Height="400"/>
    <WinItem Used="1" Name="NoSize" IconName="i" CaptionName="Nothing"/>
    <WinItem Used="1" Name="NoIcon" CaptionName="Caption" Width="1" Height="1"/>
  </Win>
</UIConfig>)";

// Stored names lose their outer blanks and match in any case, but the name asked for is not
// trimmed: "softname" finds "  SoftName  ", while " SoftName" finds nothing.
TEST_F(UIConfigTest, TakesUsedElementsAndMatchesNamesLoosely) {
  ASSERT_TRUE(config_.Load(Write(L"sample.xml", kSample), L"Brambix"));
  std::wstring text;
  EXPECT_TRUE(config_.GetText(L"softname", text));
  EXPECT_EQ(text, L"  插件名称  ");  // first of two, value kept as written
  EXPECT_TRUE(config_.GetText(L"SOFTNAME", text));
  EXPECT_EQ(text, L"  插件名称  ");
  // In order: no Type attribute, Used is 0, no Used attribute, no such entry, and a leading blank
  // in the request.
  for (const wchar_t* skipped : {L"NoType", L"Off", L"Absent", L"Missing", L" SoftName"}) {
    // Set anew for each name, to show that a failed lookup does not write to its output.
    text = L"untouched";
    EXPECT_FALSE(config_.GetText(skipped, text)) << testfiles::ToUtf8(skipped);
    EXPECT_EQ(text, L"untouched");
  }
  EXPECT_TRUE(config_.GetPicturePath(L"redstar", text));
  // A picture path is trimmed, unlike the text value above.
  EXPECT_EQ(text, L"pictures\\red.png");
  EXPECT_FALSE(config_.GetPicturePath(L"Unused", text));
  EXPECT_FALSE(config_.GetPicturePath(L"NoUsed", text));
}

TEST_F(UIConfigTest, BackslashNBecomesALineBreak) {
  ASSERT_TRUE(config_.Load(Write(L"lines.xml", kSample), L"Brambix"));
  std::wstring text;
  ASSERT_TRUE(config_.GetText(L"Lines", text));
  // A backslash has no escape of its own: in two\\nthree the first backslash stays, and the second
  // joins the n to form the break.
  EXPECT_EQ(text, L"one\ntwo\\\nthree\n");
  // A real line break reaches the store as the XML reader delivers it.
  ASSERT_TRUE(config_.GetText(L"Broken", text));
  // XML turns a literal line break in an attribute into a space, but keeps one written as a
  // character reference.
  EXPECT_EQ(text, L"first\nsecond");
}

TEST_F(UIConfigTest, PromptsWindowsAndPictures) {
  ASSERT_TRUE(config_.Load(Write(L"prompts.xml", kSample), L"Brambix"));
  UIConfig::PromptItem prompt;
  ASSERT_TRUE(config_.GetPrompt(L"scaning", prompt));
  // The prompt holds names, not contents. Scaning leads to the picture Busy and from there to
  // busy.png, and to the text BusyText in the same way.
  EXPECT_EQ(prompt.pictureName, L"Busy");
  std::wstring text;
  EXPECT_TRUE(config_.GetPromptText(L"Scaning", text));
  // The %d comes back unfilled.
  EXPECT_EQ(text, L"正在扫描 %d");
  fw::Bitmap picture(config_.LoadPromptPicture(L"Scaning"));
  EXPECT_TRUE(picture);
  EXPECT_EQ(kit_.pictures.lastPath, L"busy.png");
  fw::Bitmap star(config_.LoadPicture(L"RedStar"));
  EXPECT_TRUE(star);
  EXPECT_EQ(kit_.pictures.lastPath, L"pictures\\red.png");
  // The NoPicture entry itself is accepted; it is the names it refers to that lead nowhere.
  EXPECT_FALSE(config_.LoadPromptPicture(L"NoPicture"));
  EXPECT_FALSE(config_.GetPromptText(L"NoPicture", text));
  // Without a TextName the whole entry is dropped, even though its picture exists.
  EXPECT_FALSE(config_.GetPrompt(L"NoTextName", prompt));

  // Sizes may be hexadecimal: 0x258 is 2*256 + 5*16 + 8 = 600. The height beside it is decimal.
  EXPECT_EQ(config_.GetWinWidth(L"plugindetailinfo"), 600);
  EXPECT_EQ(config_.GetWinHeight(L"PluginDetailInfo"), 400);
  EXPECT_TRUE(config_.GetWinCaption(L"PluginDetailInfo", text));
  EXPECT_EQ(text, L"标题");
  // A window that is present but gives no size reports 0, while a window that was not taken
  // reports -1.
  EXPECT_EQ(config_.GetWinWidth(L"NoSize"), 0);
  EXPECT_EQ(config_.GetWinHeight(L"NoSize"), 0);
  // The window exists, but its caption name Nothing matches no text.
  EXPECT_FALSE(config_.GetWinCaption(L"NoSize", text));
  // NoIcon has a width in the file, yet lacks IconName and so was skipped.
  EXPECT_EQ(config_.GetWinWidth(L"NoIcon"), -1);
  EXPECT_EQ(config_.GetWinHeight(L"Nothing"), -1);

  // The tables are still loaded at this point, so only the missing kit can make the picture fail.
  services::SetKitForTesting(nullptr);
  EXPECT_FALSE(config_.LoadPicture(L"RedStar"));  // no kit, no picture
}

TEST_F(UIConfigTest, LoadsOnceAndTheTablesStay) {
  ASSERT_TRUE(config_.Load(Write(L"once.xml", kSample), L"Brambix"));
  // The four tables are pictures, texts, prompts and windows.
  EXPECT_EQ(kit_.documentsCreated, 4);  // one reading of the file per table
  // The second path does not exist. Load still succeeds, because a loaded store returns without
  // opening anything, as the unchanged count shows.
  EXPECT_TRUE(config_.Load(folder_ / L"missing.xml", L"Brambix"));
  EXPECT_EQ(kit_.documentsCreated, 4);
  std::wstring text;
  EXPECT_TRUE(config_.GetText(L"Caption", text));
}

// Success of Load says that the file was readable, not that it held any entries.
TEST_F(UIConfigTest, MissingTablePathGivesEmptyTablesButLoads) {
  ASSERT_TRUE(config_.Load(Write(L"noconfig.xml", L"<Other><Text><TextItem Used=\"1\" Name=\"A\" Type=\"t\" Value=\"v\"/></Text></Other>"),
                           L"Brambix"));
  EXPECT_TRUE(config_.IsLoaded());
  std::wstring text;
  EXPECT_FALSE(config_.GetText(L"A", text));
  // Another root name finds nothing either, but the file itself is fine.
  UIConfig other;
  // A second store is needed here: config_ is already loaded and would return true without reading
  // this file.
  EXPECT_TRUE(other.Load(Write(L"rooted.xml", kSample), L"Elsewhere"));
  EXPECT_FALSE(other.GetText(L"Caption", text));
}

TEST_F(UIConfigTest, UnloadableFileFailsAndLeavesNothing) {
  std::wstring text;
  // A missing file, an empty path, and markup whose inner tags are never closed. The same store is
  // used for all three, so each failure must leave it ready for another try.
  for (const std::wstring& path : {folder_ / L"absent.xml", std::wstring(), Write(L"bad.xml", L"<UIConfig><Text>")}) {
    EXPECT_FALSE(config_.Load(path, L"Brambix"));
    EXPECT_FALSE(config_.IsLoaded());
    EXPECT_FALSE(config_.GetText(L"Caption", text));
    // The size lookups answer as for an unknown window, with -1 rather than 0.
    EXPECT_EQ(config_.GetWinWidth(L"PluginDetailInfo"), -1);
  }
  // A document type is refused like a malformed file, whatever the kit's parser makes of it.
  std::wstring dtd = folder_ / L"dtd.xml";
  // The entity is declared but never used and the rest is the valid sample, so the document type
  // alone causes the refusal. No encoding is declared because UTF-8 is the XML default.
  ASSERT_TRUE(testfiles::WriteUtf8(dtd, L"<?xml version=\"1.0\"?>\n<!DOCTYPE Brambix [<!ENTITY c \"标题\">]>\n<Brambix>" +
                                            std::wstring(kSample) + L"</Brambix>"));
  EXPECT_FALSE(config_.Load(dtd, L"Brambix"));
  EXPECT_FALSE(config_.GetText(L"Caption", text));
  // The flag stayed clear, so a good file loads afterwards.
  EXPECT_TRUE(config_.Load(Write(L"good.xml", kSample), L"Brambix"));
  EXPECT_TRUE(config_.GetText(L"Caption", text));
  // Clear empties tables that were just shown to be filled.
  config_.Clear();
  EXPECT_FALSE(config_.GetText(L"Caption", text));
}

TEST_F(UIConfigTest, NoKitNoConfiguration) {
  services::SetKitForTesting(nullptr);
  // The file is a good one, so the failure comes from the missing kit alone.
  EXPECT_FALSE(config_.Load(Write(L"nokit.xml", kSample), L"Brambix"));
}

// The configuration file the suite ships carries every key the page asks for.
class ShippedConfigTest : public ::testing::TestWithParam<testkit::Kind> {};

// Runs once per kit, so the shipped file is read through both parsers. Lookups forgive only
// differences in case, so the keys below must be spelled exactly as in the file, odd spellings
// included.
TEST_P(ShippedConfigTest, EveryKeyIsThere) {
  ISkivra* kit = testkit::KitOf(GetParam());
  // Both skips return before the kit is installed, so there is nothing to undo.
  if (!kit) GTEST_SKIP() << "the suite's kit is not built";
  std::wstring path = TEST_SOURCE_DIR L"\\suite\\data\\Brambix.xml";
  if (!testfiles::Exists(path)) GTEST_SKIP() << "no shipped configuration";
  fw::ComApartment com;
  services::SetKitForTesting(kit);
  // Declared after the apartment, so the store is destroyed before COM is shut down.
  UIConfig config;
  ASSERT_TRUE(config.Load(path, L"Brambix"));

  std::wstring text;
  // These texts must also be non-empty. The && checks text only after a successful lookup, so a
  // value left from the previous key cannot pass.
  for (const wchar_t* key :
       {L"SoftName", L"Companny", L"Grade", L"CleanAdvice", L"Description", L"AdviceNotClean", L"AdviceCleanAble",
        L"AdviceCleanNow", L"AdviceCleanUnknown", L"VicousSoftDesc", L"OtherSoftDesc", L"MenuTxtCleanThePlugin",
        L"MenuTxtTrustThePlugin", L"MenuTxtSeeDetailInfo", L"MenuTxtSeeNetFriendReview", L"MenuTxtSearchThePlugin",
        L"PluginVoteUrl", L"SeePluginNetFriendReviewUrl", L"PromptExitForScaningPlugin", L"PromptKillOrvBHO",
        L"PleaseSelectCleaningPlugin", L"PleaseSelectTrustingPlugin", L"PromptRestart", L"CopyDetailInfoSuccess",
        L"CanNotConnectInternetPrompt"})
    EXPECT_TRUE(config.GetText(key, text) && !text.empty()) << "text " << testfiles::ToUtf8(key);
  // For these prompts only the text is required.
  for (const wchar_t* key : {L"ScanInit", L"Scaning", L"ScaingPlugin", L"Cleaning", L"CleaningPlugin"})
    EXPECT_TRUE(config.GetPromptText(key, text)) << "prompt text " << testfiles::ToUtf8(key);
  for (const wchar_t* key :
       {L"ScanFail", L"ScanCanceledWithoutPlugin", L"ScanCanceledWithVicousPlugin", L"ScanCanceledWithoutViciousPlugin",
        L"ScanFinishWithoutPlugin", L"ScanFinishWithViciousPlugin", L"ScanFinishWithOutViciousPlugin",
        L"CleanfinishWithAllFail", L"CleanCanceledAllFail", L"CleanCanceledWithFail", L"CleanCanceledWithPlugin",
        L"CleanSuccess", L"CleanFinishWithFail", L"TrustPluginSuccess", L"DisTrustPluginSuccess",
        L"ExaminScanPluginIng"}) {
    UIConfig::PromptItem prompt;
    EXPECT_TRUE(config.GetPromptText(key, text)) << "prompt text " << testfiles::ToUtf8(key);
    // Follows the prompt to its picture entry, so a misspelled PictureName fails here. It checks
    // that a path is configured, not that the picture file exists. The path overwrites the prompt
    // text in the shared variable.
    EXPECT_TRUE(config.GetPrompt(key, prompt) && config.GetPicturePath(prompt.pictureName, text))
        << "prompt picture " << testfiles::ToUtf8(key);
  }
  // For these only the picture is checked, so a missing text would go unnoticed.
  for (const wchar_t* key : {L"ScanFinishWithAllPluginTrusted", L"CleanCanceledWithoutPlugin", L"CleanSuccessWithReboot"}) {
    UIConfig::PromptItem prompt;
    EXPECT_TRUE(config.GetPrompt(key, prompt) && config.GetPicturePath(prompt.pictureName, text))
        << "prompt picture " << testfiles::ToUtf8(key);
  }
  for (const wchar_t* key : {L"GrayStar", L"YellowStar", L"RedStar", L"BalloonSound"})
    EXPECT_TRUE(config.GetPicturePath(key, text)) << "picture " << testfiles::ToUtf8(key);
  for (const wchar_t* key : {L"MainDefault", L"PluginDetailInfo", L"TrustedPlugin"})
    EXPECT_TRUE(config.GetWinCaption(key, text)) << "caption " << testfiles::ToUtf8(key);
  // Requiring more than 0 rules out both a window without a size (0) and an unknown one (-1).
  for (const wchar_t* key : {L"PluginDetailInfo", L"TrustedPlugin", L"PluginVote"})
    EXPECT_TRUE(config.GetWinWidth(key) > 0 && config.GetWinHeight(key) > 0) << "size " << testfiles::ToUtf8(key);
  services::SetKitForTesting(nullptr);
}

// The generator puts the kit's name in the test name, as in
// Kits/ShippedConfigTest.EveryKeyIsThere/FakeKit, instead of an index.
INSTANTIATE_TEST_SUITE_P(Kits, ShippedConfigTest, ::testing::Values(testkit::Kind::Fake, testkit::Kind::Suite),
                         [](const auto& info) { return testkit::KindName(info.param); });

}  // namespace
