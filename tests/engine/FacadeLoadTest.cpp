// Loading and unloading the two engines through the guarded load.
#include "tests/engine/FacadeFixture.h"
#include "tests/engine/Recorders.h"

namespace enginetest {
namespace {

// GetModuleHandleW adds no reference, so asking does not keep the module loaded. The full path
// keeps a module of the same name from another folder from matching.
bool IsLoaded(const std::wstring& path) { return ::GetModuleHandleW(path.c_str()) != nullptr; }

TEST_F(FacadeTest, InitLoadsBothEnginesAndSetsTheOptionOnce) {
  Deploy();
  // Starts as a failure so that S_OK can only have come from Init.
  HRESULT hr = E_FAIL;
  FacadePtr facade = MakeFacade(&hr);
  EXPECT_EQ(S_OK, hr);
  EXPECT_TRUE(IsLoaded(KelpraPath()));
  EXPECT_EQ(1, engine.control.refs());
  EXPECT_EQ(std::vector<int>{88}, engine.control.options);

  // A second Init does nothing.
  const ModulePaths paths = Paths();
  EXPECT_EQ(S_OK, facade->Init(&paths));
  // The count of controls handed out stays at 1, so the second Init did not fetch another control
  // and release it again.
  EXPECT_EQ(1, engine.control.handedOut());

  // The second argument is the text's length without its terminator: 26 characters.
  EXPECT_EQ(S_OK, facade->UploadLog("/custom.html?utf8=1&type=2", 26));
  ASSERT_EQ(1u, engine.control.logUpload.uploads.size());
  EXPECT_EQ("/custom.html?utf8=1&type=2", engine.control.logUpload.uploads[0]);
}

TEST_F(FacadeTest, ReleaseUnloadsBothEnginesAndGivesBackEveryReference) {
  Deploy();
  fake::Type* type = engine.AddType(L"BHO");
  type->entries = {engine.AddEntry(L"a"), engine.AddEntry(L"b")};
  FacadePtr facade = MakeFacade();
  ScanRecorder recorder;
  ASSERT_EQ(S_OK, facade->Scan(&recorder));
  ASSERT_EQ(2u, recorder.items_.size());
  // Counted before the release, since a scan resets the cache too. Only the one reset made by the
  // release itself is then checked.
  const int resetsBefore = engine.control.resetCacheCalls;

  facade.reset();
  // Only Kelpra is checked by handle, because the fixture's own binding is still on Sorvane. For
  // Sorvane the reference counts below stand in.
  EXPECT_FALSE(IsLoaded(KelpraPath()));
  EXPECT_EQ(0, engine.HeldReferences());
  EXPECT_EQ(0, engine.control.refs());
  EXPECT_FALSE(engine.AnyOverReleased());
  // The cache is given back before the control goes.
  EXPECT_EQ(resetsBefore + 1, engine.control.resetCacheCalls);
  EXPECT_EQ(0, engine.control.heldAtResetCache);
}

// Every way of not getting a working engine: Init fails, the detection engine is not held, and
// the facade answers without calling back.
struct FailedLoad {
  // Becomes the suffix of the test's name, so it has to be unique and hold only letters, digits or
  // underscores.
  const char* name;
  const wchar_t* sorvane;
  const wchar_t* kelpra;
  // One step applied after Deploy. Cases that fail through the choice of modules alone, by a null
  // name or a module with no entry point, use kNone.
  enum Tamper { kNone, kChangeSorvane, kChangeKelpra, kNoManifest, kNoControl, kInitialiseFails } tamper;
};

class FacadeFailedLoadTest : public FacadeTest, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(FacadeFailedLoadTest, InitFailsAndNothingIsHeld) {
  const FailedLoad& c = GetParam();
  // A loaded module's file is not written to, so the changed one is never bound by the test.
  Deploy(c.sorvane, c.kelpra, c.tamper != FailedLoad::kChangeSorvane);
  // The manifest was written from the untouched files, so a byte changed now makes the file differ
  // from what the manifest describes.
  switch (c.tamper) {
    case FailedLoad::kChangeSorvane: ASSERT_TRUE(ChangeOneByte(SorvanePath())); break;
    case FailedLoad::kChangeKelpra: ASSERT_TRUE(ChangeOneByte(KelpraPath())); break;
    case FailedLoad::kNoManifest: RemoveManifest(); break;
    case FailedLoad::kNoControl: fake::SetCurrentEngine(nullptr); break;
    // The control is handed out here and fails afterwards, so Init has to give it back for the
    // reference count below to be 0.
    case FailedLoad::kInitialiseFails: engine.control.initialiseResult = 0; break;
    case FailedLoad::kNone: break;
  }
  // Gives the engine something to find, so the empty recorder below shows that the scan did not
  // run and not that there was nothing to report.
  engine.AddType(L"BHO")->entries = {engine.AddEntry(L"a")};

  HRESULT hr = S_OK;
  FacadePtr facade = MakeFacade(&hr);
  EXPECT_EQ(E_FAIL, hr);
  EXPECT_EQ(0, engine.control.refs());
  EXPECT_FALSE(engine.AnyOverReleased());
  EXPECT_FALSE(IsLoaded(KelpraPath()));

  ScanRecorder recorder;
  EXPECT_EQ(E_FAIL, facade->Scan(&recorder));
  EXPECT_TRUE(recorder.progress_.empty() && recorder.items_.empty() && recorder.summaries_.empty());
  // The one record put in beforehand must be gone: LoadTrusted empties the list even when it
  // returns 0.
  std::vector<PluginItem> trusted(1);
  EXPECT_EQ(0, facade->LoadTrusted(&trusted));
  EXPECT_TRUE(trusted.empty());
  EXPECT_EQ(E_FAIL, facade->SendText(L"x"));
  EXPECT_EQ(E_FAIL, facade->Signal());
  EXPECT_EQ(E_FAIL, facade->UploadLog("x", 1));
  // Unlike the other calls, NotifyRestart reports S_OK with no engine loaded, but no mode reaches
  // the control.
  EXPECT_EQ(S_OK, facade->NotifyRestart(true));
  EXPECT_TRUE(engine.control.restartModes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FacadeFailedLoadTest,
    ::testing::Values(FailedLoad{"SorvaneAbsent", nullptr, L"fake_kelpra.dll", FailedLoad::kNone},
                      FailedLoad{"KelpraAbsent", L"fake_sorvane.dll", nullptr, FailedLoad::kNone},
                      FailedLoad{"EntryPointMissing", L"fake_sorvane_noentry.dll", L"fake_kelpra.dll", FailedLoad::kNone},
                      FailedLoad{"SorvaneChanged", L"fake_sorvane.dll", L"fake_kelpra.dll", FailedLoad::kChangeSorvane},
                      FailedLoad{"KelpraChanged", L"fake_sorvane.dll", L"fake_kelpra.dll", FailedLoad::kChangeKelpra},
                      FailedLoad{"NoManifest", L"fake_sorvane.dll", L"fake_kelpra.dll", FailedLoad::kNoManifest},
                      FailedLoad{"NoControl", L"fake_sorvane.dll", L"fake_kelpra.dll", FailedLoad::kNoControl},
                      FailedLoad{"InitialiseFails", L"fake_sorvane.dll", L"fake_kelpra.dll", FailedLoad::kInitialiseFails}),
    [](const ::testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

TEST_F(FacadeTest, KelpraAbsentUnloadsTheDetectionEngineAgain) {
  Deploy(L"fake_sorvane.dll", nullptr);
  HRESULT hr = S_OK;
  FacadePtr facade = MakeFacade(&hr);
  EXPECT_EQ(E_FAIL, hr);
  // The control was created and initialised, then released with the module.
  EXPECT_EQ(1, engine.control.handedOut());
  EXPECT_EQ(0, engine.control.refs());

  // Once the detail engine is there, a later Init loads both.
  ASSERT_TRUE(CopyTo(FakeModule(L"fake_kelpra.dll"), KelpraPath()));
  // The manifest from Deploy lists Sorvane only, so it has to be rewritten before Kelpra can pass.
  // The retry uses the same facade, so a failed Init must leave it ready for another.
  WriteManifestFor({SorvanePath(), KelpraPath()});
  const ModulePaths paths = Paths();
  EXPECT_EQ(S_OK, facade->Init(&paths));
  EXPECT_EQ(1, engine.control.refs());
}

TEST_F(FacadeTest, ForwardsTheControlOperations) {
  Deploy();
  FacadePtr facade = MakeFacade();
  EXPECT_EQ(S_OK, facade->SendText(L"hello"));
  ASSERT_EQ(1u, engine.control.sentTexts.size());
  EXPECT_EQ(L"hello", engine.control.sentTexts[0]);
  // The engine signals failure with 0, which the facade turns into E_FAIL.
  engine.control.sendTextResult = 0;
  EXPECT_EQ(E_FAIL, facade->SendText(L"again"));
  EXPECT_EQ(S_OK, facade->Signal());
  EXPECT_EQ(1, engine.control.signals);
  facade->NotifyRestart(true);
  facade->NotifyRestart(false);
  // A restart notice of true reaches the control as mode 4 and false as mode 0, in call order.
  EXPECT_EQ((std::vector<int>{4, 0}), engine.control.restartModes);
  EXPECT_EQ(S_OK, facade->Cancel());
}

// Both modules are deployed here, so the failure stands for an engine without log upload and not
// for an engine that is absent.
TEST_F(FacadeTest, WithoutLogUploadUploadLogFails) {
  engine.control.hasLogUpload = false;
  Deploy();
  FacadePtr facade = MakeFacade();
  EXPECT_EQ(E_FAIL, facade->UploadLog("x", 1));
}

}  // namespace
}  // namespace enginetest
