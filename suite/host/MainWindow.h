#pragma once
// The suite's main window: it hosts the one page that the page module gives it above a status bar
// of what the host knows, or says why there is none; its menu drives the page. Split by concern:
// MainWindow.cpp (creation, page, layout, closing), MainCommands.cpp (the menu's commands).
#include <windows.h>

#include <string>

#include "suite/host/Language.h"
#include "suite/host/Options.h"
#include "suite/host/PageHost.h"
#include "suite/host/PageModule.h"
#include "suite/host/StatusBar.h"

class MainWindow {
 public:
  MainWindow(const HostOptions& options, PageModule& module);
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
  void ShowWithPlacement(int showCommand);
  void Schedule(Timer id, int ms);
  void UpdateStatus();
  void UpdateMenu();
  // Detach, then Release: the page withdraws its subscriptions before it goes.
  void ReleasePage();

  // MainCommands.cpp
  void StartScan();
  void Examine(const wchar_t* command, UINT pageMessage);
  void ApplySkin();
  void OpenRestore();
  void ChooseLanguage(Language language);

  const HostOptions& options_;
  PageModule& module_;
  PageHost host_;
  StatusBar status_;
  HWND window_ = nullptr;
  HWND problem_ = nullptr;
  IPageEntry* page_ = nullptr;
  HWND pageWindow_ = nullptr;
  const std::wstring languageFile_;
  const Language language_;  // the one the suite started with
  Language nextLanguage_;    // the one the setting names now
};
