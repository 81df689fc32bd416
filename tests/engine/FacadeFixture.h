#pragma once
// A facade over the in-process fake engine, loaded the real way: fake Sorvane.dll and Kelpra.dll in
// a temporary folder, listed in the manifest beside the test program.
#include <gtest/gtest.h>

#include <memory>

#include "engine/IBrambix.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/fakes/FakeEngine.h"

namespace enginetest {

struct FacadeRelease {
  void operator()(IBrambix* facade) const {
    if (facade) facade->Release();
  }
};
using FacadePtr = std::unique_ptr<IBrambix, FacadeRelease>;

class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Places the fake modules (Sorvane.dll and Kelpra.dll under those names), lists them in the
  // manifest and binds the detection engine's factory to `engine`.
  void Deploy(const wchar_t* sorvane = L"fake_sorvane.dll", const wchar_t* kelpra = L"fake_kelpra.dll",
              bool bind = true);
  // A facade after Init; `initResult` receives Init's result.
  FacadePtr MakeFacade(HRESULT* initResult = nullptr);
  ModulePaths Paths() const;
  std::wstring SorvanePath() const { return folder_->File(L"Sorvane.dll"); }
  std::wstring KelpraPath() const { return folder_->File(L"Kelpra.dll"); }

  fake::Engine engine;
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<FakeSorvaneBinding> binding_;
};

}  // namespace enginetest
