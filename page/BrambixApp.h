#pragma once
// The module's application object: framework state plus the UI configuration store, which lives
// for the life of the process.
#include "framework/App.h"
#include "uikit/UIConfig.h"

namespace page {

class CBrambixApp : public fw::CWinApp {
 public:
  bool InitInstance() override;
  int ExitInstance() override;
  UIConfig& Config() { return config_; }

 private:
  UIConfig config_;
};

CBrambixApp& TheApp();

}  // namespace page
