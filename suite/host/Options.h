#pragma once
// Command line of the host program:
//   /module=<path>          page module to load (default: <own folder>\Brambix\Brambix.dll)
//   /log=<path>             append what the host does and what the page asks of it (UTF-8 lines)
//   /autoscan[=ms]          that long after activation (300 ms), click the page's start button
//   /examine-start[=ms]     that long after activation (1000 ms), start the suite's examination
//   /examine-finish[=ms]    that long after activation (2000 ms), end it
//   /close-after=ms         that long after activation, close the window as the user would
//   /size=<width>x<height>  size of the main window (in place of the kept one)
//   /settings=<path>        the host's settings file (default: <own folder>\Tessaly.ini)
//   /FunName=Mendra         open the rescue tool's window instead of the main window
#include <string>

struct HostOptions {
  std::wstring modulePath;
  std::wstring logPath;
  int autoScanMs = -1;  // -1: not asked for
  int examineStartMs = -1;
  int examineFinishMs = -1;
  int closeAfterMs = -1;
  int width = 880;
  int height = 620;
  bool sizeGiven = false;
  std::wstring settingsPath;
  bool rescue = false;
};

HostOptions ParseOptions(const wchar_t* commandLine);

// <folder of the running program>\Brambix\Brambix.dll
std::wstring DefaultModulePath();
// <folder of the running program>\Tessaly.ini
std::wstring DefaultSettingsPath();
