// The host side of the loading tests: loads the module named on its command line, runs each of the
// probe commands that follow and writes their reports, UTF-16, to the output file.
//   probe_host.exe module.dll output.txt command...
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

using RunProbeFn = int(__stdcall*)(const wchar_t* command, wchar_t* out, int capacity);

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv || argc < 4) return 2;
  // The host's thread is a COM apartment, as the suite's is.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HMODULE module = ::LoadLibraryW(argv[1]);
  if (!module) return 3;
  auto run = reinterpret_cast<RunProbeFn>(reinterpret_cast<void*>(::GetProcAddress(module, "RunProbe")));
  if (!run) return 4;
  std::wstring report;
  std::vector<wchar_t> buffer(65536);
  for (int i = 3; i < argc; ++i) {
    buffer[0] = L'\0';
    run(argv[i], buffer.data(), static_cast<int>(buffer.size()));
    report += buffer.data();
    report += L"--\n";
  }
  HANDLE file = ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 5;
  DWORD written = 0;
  ::WriteFile(file, report.data(), static_cast<DWORD>(report.size() * sizeof(wchar_t)), &written, nullptr);
  ::CloseHandle(file);
  return 0;
}
