#pragma once
// The application object of a module. A module defines one object of a class derived from
// CWinApp; its construction records it as the module's application object. Instance
// initialisation runs on first use (EnsureInitialised), never under the loader lock: it may load
// libraries and register window classes.
#include <windows.h>

namespace fw {

class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Runs InitInstance once; later calls return the first result.
  bool EnsureInitialised();
  bool IsInitialised() const { return initialised_; }

  virtual bool InitInstance();
  virtual int ExitInstance();

  // The standard pre-translation: offers the message to the framework objects of its window and
  // of that window's parents, innermost first. true: consumed.
  virtual bool PreTranslateMessage(MSG* message);
  // Idle processing; true asks for more idle time.
  virtual bool OnIdle(LONG count);

 private:
  bool initialised_ = false;
  bool initResult_ = false;
};

// The module's application object (null when the module has none).
CWinApp* App();

}  // namespace fw
