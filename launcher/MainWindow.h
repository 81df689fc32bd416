#pragma once
// The launcher's only window: a prompt, the path edit box with its drop target, and the clear and
// unlock buttons. All its state is the edit box's text.
#include <windows.h>

#include <string>

#include "launcher/FileDropTarget.h"
#include "launcher/Owners.h"

namespace unlatcher {

class MainWindow {
 public:
  MainWindow() = default;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool Create(HINSTANCE instance, int show);
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  bool OnCreate();
  void OnCreated();
  void OnFileDropped(const std::wstring& path);
  void OnClear();
  void OnUnlock();
  LRESULT OnCtlColorStatic(HDC dc);
  void OnDestroy();

  bool CreateControls();
  std::wstring PathText() const;
  void SetPathText(const wchar_t* text);
  void SetPrompt(const wchar_t* text);

  HWND hwnd_ = nullptr;
  HWND prompt_ = nullptr;
  HWND pathEdit_ = nullptr;
  GdiFont font_;
  ComRef<FileDropTarget> dropTarget_;
  bool dropRegistered_ = false;
};

}  // namespace unlatcher
