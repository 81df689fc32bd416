#include "suite/host/Options.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {

// "/name" or "/name=value", the name compared without regard to case.
bool Match(const std::wstring& arg, const wchar_t* name, std::wstring* value) {
  size_t n = wcslen(name);
  if (arg.size() < n || _wcsnicmp(arg.c_str(), name, n) != 0) return false;
  if (arg.size() == n) {
    value->clear();
    return true;
  }
  if (arg[n] != L'=') return false;
  *value = arg.substr(n + 1);
  return true;
}

int Milliseconds(const std::wstring& value, int fallback) {
  if (value.empty()) return fallback;
  int ms = _wtoi(value.c_str());
  return ms >= 0 ? ms : fallback;
}

class ArgList {
 public:
  explicit ArgList(const wchar_t* commandLine) : args_(CommandLineToArgvW(commandLine, &count_)) {}
  ~ArgList() {
    if (args_) LocalFree(args_);
  }
  ArgList(const ArgList&) = delete;
  ArgList& operator=(const ArgList&) = delete;
  int count() const { return args_ ? count_ : 0; }
  const wchar_t* operator[](int i) const { return args_[i]; }

 private:
  int count_ = 0;
  wchar_t** args_;
};

}  // namespace

std::wstring DefaultModulePath() {
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return L"Brambix\\Brambix.dll";
  std::wstring exe(path, n);
  return exe.substr(0, exe.find_last_of(L'\\')) + L"\\Brambix\\Brambix.dll";
}

HostOptions ParseOptions(const wchar_t* commandLine) {
  HostOptions options;
  options.modulePath = DefaultModulePath();
  ArgList args(commandLine);
  for (int i = 1; i < args.count(); ++i) {
    std::wstring arg = args[i], value;
    if (Match(arg, L"/module", &value) && !value.empty()) {
      options.modulePath = value;
    } else if (Match(arg, L"/log", &value) && !value.empty()) {
      options.logPath = value;
    } else if (Match(arg, L"/autoscan", &value)) {
      options.autoScanMs = Milliseconds(value, 300);
    } else if (Match(arg, L"/examine-start", &value)) {
      options.examineStartMs = Milliseconds(value, 1000);
    } else if (Match(arg, L"/examine-finish", &value)) {
      options.examineFinishMs = Milliseconds(value, 2000);
    } else if (Match(arg, L"/close-after", &value)) {
      options.closeAfterMs = Milliseconds(value, 0);
    } else if (Match(arg, L"/size", &value)) {
      int w = 0, h = 0;
      if (swscanf(value.c_str(), L"%dx%d", &w, &h) == 2 && w >= 200 && h >= 150) {
        options.width = w;
        options.height = h;
      }
    }
  }
  return options;
}
