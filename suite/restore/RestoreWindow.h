#pragma once
// The restore window: the backups (time, title, type, state) and a 恢复 button that restores the
// selected one and says how it went.
#include <windows.h>

#include <string>
#include <vector>

#include "suite/sorvane/machine/Backup.h"

class RestoreWindow {
 public:
  explicit RestoreWindow(std::wstring backupFolder) : folder_(std::move(backupFolder)) {}
  RestoreWindow(const RestoreWindow&) = delete;
  RestoreWindow& operator=(const RestoreWindow&) = delete;

  INT_PTR Run(HINSTANCE instance);

 private:
  static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void OnInit();
  void OnRestore();
  void Fill();
  void Tell(const std::wstring& text, UINT icon);

  std::wstring folder_;
  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
  std::vector<sorvane::machine::BackupInfo> backups_;
};
