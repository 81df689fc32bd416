/*
 * Sets up and takes down what a facade needs to load: a temporary folder, copied modules, a
 * manifest and the current fake engine. SetUp must run first, then Deploy, then MakeFacade, which
 * runs Init on that folder. TearDown drops the binding before the folder, so that the module file
 * is no longer in use when it is deleted.
 */
#include "tests/engine/FacadeFixture.h"

#include "engine/EngineProperty.h"

namespace enginetest {

void FacadeTest::SetUp() {
  folder_ = std::make_unique<TempFolder>();
  fake::SetCurrentEngine(&engine);
}

void FacadeTest::TearDown() {
  fake::SetCurrentEngine(nullptr);
  binding_.reset();
  RemoveManifest();
  folder_.reset();
}

// A null name leaves that module out of both the folder and the manifest. A failed ASSERT returns
// from Deploy only, not from its caller.
void FacadeTest::Deploy(const wchar_t* sorvane, const wchar_t* kelpra, bool bind) {
  std::vector<std::wstring> files;
  if (sorvane) {
    ASSERT_TRUE(CopyTo(FakeModule(sorvane), SorvanePath()));
    files.push_back(SorvanePath());
  }
  if (kelpra) {
    ASSERT_TRUE(CopyTo(FakeModule(kelpra), KelpraPath()));
    files.push_back(KelpraPath());
  }
  WriteManifestFor(files);
  if (sorvane && bind) {
    binding_ = std::make_unique<FakeSorvaneBinding>(SorvanePath());
    ASSERT_TRUE(binding_->ok());
  }
}

ModulePaths FacadeTest::Paths() const {
  ModulePaths paths{};
  for (auto& folder : paths.folder) engine::CopyToField(folder, folder_->path().c_str());
  return paths;
}

FacadePtr FacadeTest::MakeFacade(HRESULT* initResult) {
  IBrambix* created = nullptr;
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_EQ(S_OK, CreateBrambix(&created));
  FacadePtr facade(created);
  const ModulePaths paths = Paths();
  const HRESULT hr = facade->Init(&paths);
  if (initResult) *initResult = hr;
  return facade;
}

}  // namespace enginetest
