#pragma once
// The suite's main window: it hosts the one page that the page module gives it, filling its client
// area, or says why there is none.
#include <windows.h>

#include <string>

#include "suite/host/Options.h"
#include "suite/host/PageHost.h"
#include "suite/host/PageModule.h"

class MainWindow {
 public:
  MainWindow(const HostOptions& options, PageModule& module) : options_(options), module_(module) {}
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  bool Create(HINSTANCE instance);
  // Loads the page module, creates and shows the page (or the reason there is none), activates it.
  void Open(int showCommand);

 private:
  enum Timer : UINT_PTR { kStartScan = 1, kExamineStart, kExamineFinish, kClose };

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSize();
  void OnClose();
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  void OnCommand(int id);

  bool CreatePage();
  void ShowProblem(const std::wstring& reason);
  void Schedule(Timer id, int ms);
  void StartScan();
  void Examine(const wchar_t* command, UINT pageMessage);
  void OpenRestore();
  // Detach, then Release: the page withdraws its subscriptions before it goes.
  void ReleasePage();

  const HostOptions& options_;
  PageModule& module_;
  PageHost host_;
  HWND window_ = nullptr;
  HWND problem_ = nullptr;
  IPageEntry* page_ = nullptr;
  HWND pageWindow_ = nullptr;
};
