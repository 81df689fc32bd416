/*
 * Builds a HostOptions from the command line: default paths first, then one pass over the
 * arguments from left to right, so a later option can replace an earlier one. Each argument is
 * tried against the known names until one matches; unknown names, and path options without a path,
 * change nothing. The default paths are derived from the running program's location rather than
 * from the working directory.
 */
#include "suite/host/Options.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {

// "/name" or "/name=value", the name compared without regard to case.
bool Match(const std::wstring& arg, const wchar_t* name, std::wstring* value) {
  // The name must end where the argument ends or at '=', so /logs does not pass for /log. For
  // /size=900x700, n is 5 and value becomes 900x700.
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

// Zero is a valid delay and is kept; only empty or negative text gives the fallback. Text that is
// no number counts as 0, since _wtoi returns that.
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
  // Must stay declared before args_: members are initialised in this order, and the zero would
  // otherwise overwrite the count that CommandLineToArgvW stores.
  int count_ = 0;
  wchar_t** args_;
};

}  // namespace

namespace {

// <folder of the running program>\<relative>
std::wstring BesideProgram(const wchar_t* relative) {
  wchar_t path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut short, so the relative name is used alone.
  if (n == 0 || n >= MAX_PATH) return relative;
  std::wstring exe(path, n);
  return exe.substr(0, exe.find_last_of(L'\\') + 1) + relative;
}

}  // namespace

std::wstring DefaultModulePath() { return BesideProgram(L"Brambix\\Brambix.dll"); }

std::wstring DefaultSettingsPath() { return BesideProgram(L"Tessaly.ini"); }

HostOptions ParseOptions(const wchar_t* commandLine) {
  HostOptions options;
  options.modulePath = DefaultModulePath();
  options.settingsPath = DefaultSettingsPath();
  ArgList args(commandLine);
  for (int i = 1; i < args.count(); ++i) {
    std::wstring arg = args[i], value;
    // A starter that quotes " /FunName=Mendra" as one argument keeps its leading blank.
    arg.erase(0, arg.find_first_not_of(L' '));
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
      // Both numbers must parse and reach the minimum: 900x100 is dropped whole and sizeGiven is
      // not set.
      if (swscanf(value.c_str(), L"%dx%d", &w, &h) == 2 && w >= 200 && h >= 150) {
        options.width = w;
        options.height = h;
        options.sizeGiven = true;
      }
    } else if (Match(arg, L"/settings", &value) && !value.empty()) {
      options.settingsPath = value;
    } else if (Match(arg, L"/FunName", &value)) {
      // The rescue tool is the one function that the page starts the host for.
      options.rescue = _wcsicmp(value.c_str(), L"Mendra") == 0;
    }
  }
  return options;
}
