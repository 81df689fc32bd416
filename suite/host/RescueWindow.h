#pragma once
// The suite's rescue tool, started as "Tessaly.exe /FunName=Mendra" (the page's rescue link does
// so): a small window of its own in place of a second main window with a second page.
#include <windows.h>

class RescueWindow {
 public:
  RescueWindow() = default;
  RescueWindow(const RescueWindow&) = delete;
  RescueWindow& operator=(const RescueWindow&) = delete;

  bool Create(HINSTANCE instance, int showCommand);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCreate();

  HWND window_ = nullptr;
};
