// The detail engine wrapper: loading, the library table, unloading.
#include <gtest/gtest.h>

#include "engine/SosLibEngine.h"
#include "tests/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

class DetailEngineTest : public ::testing::Test {
 protected:
  // The manifest is written after the copy because it holds the digest of the file in place.
  void Place(const wchar_t* fake) {
    ASSERT_TRUE(CopyTo(FakeModule(fake), folder.File(L"Kelpra.dll")));
    WriteManifestFor({folder.File(L"Kelpra.dll")});
  }
  // The manifest lies beside the test program, outside the temporary folder, so it needs its own
  // removal.
  void TearDown() override { RemoveManifest(); }
  TempFolder folder;
};

TEST_F(DetailEngineTest, LoadCopiesTheLibraryTable) {
  Place(L"fake_kelpra.dll");
  CSosLibEngine detail;
  ASSERT_EQ(1, detail.Load(folder.path().c_str()));
  for (int i = 0; i < CSosLibEngine::kExportCount; ++i) EXPECT_NE(nullptr, detail.Export(i)) << kKelpraExports[i];
  // An entry at offset 8 would have to read 0x1008, so a value copied from the wrong offset shows
  // up.
  for (int i = 0; i < CSosLibEngine::kTableEntryCount; ++i)
    EXPECT_EQ(reinterpret_cast<void*>(0x1000 + kKelpraTableOffsets[i]), detail.TableEntry(i)) << i;

  // Loaded already: 1 without loading or initialising again.
  HMODULE loaded = ::GetModuleHandleW(folder.File(L"Kelpra.dll").c_str());
  ASSERT_NE(nullptr, loaded);
  auto calls = reinterpret_cast<int(__stdcall*)()>(::GetProcAddress(loaded, "FakeKelpra_InitCalls"));
  ASSERT_NE(nullptr, calls);
  // The folder does not exist, so 1 can only come from the module already held; the module's own
  // counter then shows that no second initialisation ran.
  EXPECT_EQ(1, detail.Load(L"Z:\\nowhere"));
  EXPECT_EQ(1, calls());

  EXPECT_NE(0, detail.Unload());
  // GetModuleHandleW adds no reference, so null here means that Unload gave up the last one.
  EXPECT_EQ(nullptr, ::GetModuleHandleW(folder.File(L"Kelpra.dll").c_str()));
  EXPECT_EQ(nullptr, detail.TableEntry(0));
  EXPECT_EQ(0, detail.Unload());
}

TEST_F(DetailEngineTest, WithoutEngLibInitLoadSucceedsAndCopiesNothing) {
  Place(L"fake_kelpra_noinit.dll");
  CSosLibEngine detail;
  ASSERT_EQ(1, detail.Load(folder.path().c_str()));
  EXPECT_EQ(nullptr, detail.Export(8));
  for (int i = 0; i < CSosLibEngine::kTableEntryCount; ++i) EXPECT_EQ(nullptr, detail.TableEntry(i));
}

TEST_F(DetailEngineTest, AFailingEngLibInitStillLoads) {
  Place(L"fake_kelpra.dll");
  // Loading the module first lets the test set the result before Load runs. Load then gets the
  // same instance, with that setting still in it.
  HMODULE own = ::LoadLibraryW(folder.File(L"Kelpra.dll").c_str());
  ASSERT_NE(nullptr, own);
  reinterpret_cast<void(__stdcall*)(int)>(::GetProcAddress(own, "FakeKelpra_SetInitResult"))(0);
  {
    // The inner scope ends the wrapper before the test drops its own reference.
    CSosLibEngine detail;
    ASSERT_EQ(1, detail.Load(folder.path().c_str()));
    EXPECT_EQ(nullptr, detail.TableEntry(0));
  }
  ::FreeLibrary(own);
}

TEST_F(DetailEngineTest, AbsentOrRefusedModuleFailsToLoad) {
  CSosLibEngine detail;
  EXPECT_EQ(0, detail.Load(folder.path().c_str()));
  Place(L"fake_kelpra.dll");
  // The byte changes after the manifest was written, so the digest no longer matches and the file
  // is refused, though it is present.
  ASSERT_TRUE(ChangeOneByte(folder.File(L"Kelpra.dll")));
  EXPECT_EQ(0, detail.Load(folder.path().c_str()));
  EXPECT_FALSE(detail.IsLoaded());
}

}  // namespace
}  // namespace enginetest
