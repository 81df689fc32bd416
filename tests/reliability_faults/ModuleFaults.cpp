// Each of the five sibling modules missing, refused by the integrity check (one byte changed after
// the manifest was written) or lacking its entry points (a module that exports nothing, listed in
// the manifest): the page is created, scans where it still can and works with the looks that are
// left; the host neither crashes nor hangs.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/EngineTestSupport.h"
#include "tests/page/PageHarness.h"
#include "tests/page/SuiteLayout.h"
#include "tests/reliability_faults/FaultCase.h"

using namespace pagetest;

namespace {

constexpr wchar_t kWelcomeTitle[] = L"清理插件可以给浏览器和系统瘦身，提高电脑和浏览器速度。";
constexpr wchar_t kScanFail[] = L"扫描未能启动，请稍后重新扫描。";
constexpr wchar_t kFinished[] = L"扫描完成，";

enum class Fault { kMissing, kChanged, kNoEntry };

struct ModuleCase {
  const wchar_t* module;
  Fault fault;
};

const wchar_t* FaultName(Fault f) {
  return f == Fault::kMissing ? L"Missing" : f == Fault::kChanged ? L"OneByteChanged" : L"NoEntryPoint";
}

std::wstring CaseOf(const ModuleCase& c) { return std::wstring(c.module) + L"|" + FaultName(c.fault); }

std::string TestName(const ModuleCase& c) {
  std::string name = Utf8(c.module);
  name = name.substr(0, name.find('.')) + Utf8(FaultName(c.fault));
  return name;
}

bool RemoveModule(const std::wstring& folder, const wchar_t* module) {
  return ::DeleteFileW((folder + L"\\" + module).c_str()) != FALSE;
}

bool ReplaceByNoEntryModule(const std::wstring& folder, const wchar_t* module) {
  return ::CopyFileW((reliability::ProgramFolder() + L"\\reliability_noentry.dll").c_str(),
                     (folder + L"\\" + module).c_str(), FALSE) != FALSE;
}

// After the manifest: the module's digest no longer matches what the manifest lists.
bool ChangeAfterManifest(const std::wstring& folder, const wchar_t* module) {
  return enginetest::ChangeOneByte(folder + L"\\" + module);
}

void PrintTo(const ModuleCase& c, std::ostream* out) { *out << TestName(c); }

class ModuleFaults : public ::testing::TestWithParam<ModuleCase> {};

TEST_P(ModuleFaults, PageStartsAndScansWhereItCan) {
  const ModuleCase c = GetParam();
  LayoutSpec spec;  // the stand-in engine with the sample plug-ins
  spec.prepare = [c](const std::wstring& folder) {
    if (c.fault == Fault::kMissing) return RemoveModule(folder, c.module);
    if (c.fault == Fault::kNoEntry) return ReplaceByNoEntryModule(folder, c.module);
    return true;
  };
  reliability::FolderStep change;
  if (c.fault == Fault::kChanged) change = [c](const std::wstring& folder) { return ChangeAfterManifest(folder, c.module); };
  reliability::RunCase(spec, "ChildModule.PageWorks", CaseOf(c), change);
}

std::vector<ModuleCase> Cases() {
  std::vector<ModuleCase> cases;
  for (const wchar_t* module : {L"Skivra.dll", L"Lexora.dll", L"OrvCommon.dll", L"Sorvane.dll", L"Kelpra.dll"})
    for (Fault fault : {Fault::kMissing, Fault::kChanged, Fault::kNoEntry}) cases.push_back({module, fault});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Reliability, ModuleFaults, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ModuleCase>& info) { return TestName(info.param); });

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// ---- The child: the page as the host and a user meet it in the broken suite.

TEST(ChildModule, PageWorks) {
  const std::wstring name = reliability::CaseName();
  const std::wstring module = name.substr(0, name.find(L'|'));
  const std::wstring fault = name.substr(name.find(L'|') + 1);
  ASSERT_FALSE(module.empty());
  // The UI kit is loaded without the integrity check: a changed byte leaves it working.
  const bool kitGone = module == L"Skivra.dll" && fault != L"OneByteChanged";
  // Without its detail engine the facade unloads the detection engine again: no scan either. A
  // detail engine without entry points still loads.
  const bool engineGone =
      module == L"Sorvane.dll" || (module == L"Kelpra.dll" && fault != L"NoEntryPoint");

  HostedPage page;
  ASSERT_TRUE(page.Create());
  page.Activate();
  EXPECT_EQ(page.Title(), kWelcomeTitle);  // from the module's own string table where need be
  page.Click(kStart);
  ASSERT_TRUE(page.WaitForIdle()) << "the scan did not end";
  ASSERT_TRUE(PumpUntil([&] { return engineGone || ListView_GetItemCount(page.Item(kList)) > 0; }, 5000));

  const std::wstring title = page.Title();
  if (kitGone)
    EXPECT_EQ(title, L"");  // no rich title without the kit
  else if (engineGone)
    EXPECT_EQ(title, kScanFail);
  else
    EXPECT_TRUE(StartsWith(title, kFinished)) << Utf8(title);
  EXPECT_EQ(ListView_GetItemCount(page.Item(kList)) > 0, !engineGone);
  if (fault == L"OneByteChanged" && module != L"Skivra.dll") {
    EXPECT_EQ(::GetModuleHandleW(module.c_str()), nullptr) << "a refused module was loaded";
  }
  if (kitGone) {
    EXPECT_EQ(::GetModuleHandleW(L"Skivra.dll"), nullptr);
  }

  // A second scan works the same, and the host may close the page.
  page.Click(kScan);
  ASSERT_TRUE(page.WaitForIdle()) << "the second scan did not end";
  EXPECT_EQ(page.entry()->QueryClose(), 1);
  page.Release();
  Pump(100);
}

}  // namespace
