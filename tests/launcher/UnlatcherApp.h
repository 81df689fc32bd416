#pragma once
// The real Unlatcher.exe, started by a test in a folder of its choosing and driven through its
// window's controls. Ends the process it started (by its handle) if the window does not close.
#include <windows.h>

#include <string>

namespace unlatcher_test {

class UnlatcherApp {
 public:
  UnlatcherApp() = default;
  ~UnlatcherApp();
  UnlatcherApp(const UnlatcherApp&) = delete;
  UnlatcherApp& operator=(const UnlatcherApp&) = delete;

  // Starts the program with `folder` as its current directory and waits (bounded) for its window.
  // A program started before is closed first.
  bool Start(const std::wstring& folder);
  // Closes the window and waits for the program to end; false if it had to be ended by force.
  bool Close(DWORD* exitCode = nullptr);

  bool Running() const;
  HWND window() const { return window_; }
  HWND Control(int id) const { return GetDlgItem(window_, id); }

  // Texts as the program holds them (code page 936 bytes) and as wide text.
  std::string Text(int id) const;
  std::wstring WideText(int id) const;
  bool SetPath(const std::string& bytes) const;
  bool SetWidePath(const std::wstring& text) const;
  // Posts one `message` (WM_CHAR, WM_IME_CHAR) per UTF-16 unit of `text` to the control, as typing
  // or an input method delivers them.
  bool PostChars(int id, UINT message, const std::wstring& text) const;
  bool Click(int id) const;

  // Visible top-level windows of the program (its own window, and any box it may have shown).
  int VisibleTopLevelWindows() const;

 private:
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
  HWND window_ = nullptr;
};

}  // namespace unlatcher_test
