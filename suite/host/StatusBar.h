#pragma once
// The main window's status bar: what the host knows, in three parts (page, module folder, language).
#include <windows.h>

#include <string>

class StatusBar {
 public:
  enum Part { kPage, kFolder, kLanguage, kPartCount };

  void Create(HWND parent);
  // Follows the parent's new size; returns the bar's height.
  int Layout();
  void Set(Part part, const std::wstring& text);

 private:
  HWND bar_ = nullptr;
};
