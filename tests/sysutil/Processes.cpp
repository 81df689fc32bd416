/*
 * Starts helper programs, polls for the windows and marker files that show their progress, and
 * ends them. Start and Adopt hand out a Child that owns a process handle; HasEnded, ExitCodeOf and
 * EndAll work through that handle, which keeps referring to the same process even after it exits.
 * Markers are text files of key=value lines, through which a test learns about processes it has no
 * handle to. The polling loops look first and sleep afterwards, so a timeout of 0 still gives one
 * look.
 */
#include "tests/sysutil/Processes.h"

#include <tlhelp32.h>

#include <sstream>

namespace testproc {

namespace {
const DWORD kPollMs = 20;

// Carries the criteria into the EnumWindows callback and the result out; found stays null when no
// window matches.
struct WindowSearch {
  const wchar_t* className;
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  // Both must match, as another process may own a window of the same class. Returning FALSE stops
  // the enumeration at the first hit.
  if (owner == search->processId && wcscmp(name, search->className) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

// The first call measures, the second fills. Lengths are passed explicitly, so no terminator is
// counted, and empty text returns early because the API rejects a length of 0.
std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  if (text.empty()) return {};
  int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::wstring TestDirectory() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  // Cuts at the last backslash, which is dropped too: "C:\t\a.exe" gives "C:\t".
  return folder.substr(0, folder.find_last_of(L'\\'));
}

Child Start(const std::wstring& program, const std::wstring& arguments) {
  // The quotes keep a path with spaces together as the first argument.
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  Child child;
  // CreateProcessW may write to the command line, so it gets the string's own mutable buffer.
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
    return child;
  // Takes over the thread handle only to close it; the process handle moves into the child.
  fw::Handle thread(info.hThread);
  child.process.reset(info.hProcess);
  child.id = info.dwProcessId;
  return child;
}

Child Adopt(DWORD processId) {
  Child child;
  child.process.reset(
      ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId));
  // The id is set only if the process could be opened, so 0 marks failure here as in Start.
  if (child.process) child.id = processId;
  return child;
}

HWND WaitForWindow(const wchar_t* className, DWORD processId, DWORD timeoutMs) {
  // Elapsed time is an unsigned difference and so survives the tick counter's wrap: from
  // 0xFFFFFFF0 to 0x10 is 32 ms.
  const DWORD start = ::GetTickCount();
  do {
    WindowSearch search{className, processId, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    ::Sleep(kPollMs);
  } while (::GetTickCount() - start < timeoutMs);
  return nullptr;
}

bool HasEnded(const Child& child, DWORD timeoutMs) {
  // A child that never started has no handle and counts as not ended.
  return child.process && ::WaitForSingleObject(child.process.get(), timeoutMs) == WAIT_OBJECT_0;
}

namespace {
bool AnyRuns(const std::wstring& image) {
  fw::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  // Without a snapshot nothing is known, so the answer is "runs"; NoneRuns then keeps trying
  // instead of reporting success.
  if (!snapshot) return true;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    fw::Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (!process) continue;
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    // An exited process can stay listed while someone holds a handle to it, so a match counts only
    // if its handle isn't signalled yet.
    if (::QueryFullProcessImageNameW(process.get(), 0, path, &length) && _wcsicmp(path, image.c_str()) == 0 &&
        ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT)
      return true;
  }
  return false;
}
}  // namespace

bool NoneRuns(const std::wstring& image, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  while (AnyRuns(image)) {
    if (::GetTickCount() - start >= timeoutMs) return false;
    ::Sleep(kPollMs);
  }
  return true;
}

DWORD ExitCodeOf(const Child& child) {
  // STILL_ACTIVE is also what the caller gets if the query fails.
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(child.process.get(), &code);
  return code;
}

void EndAll(std::deque<Child>& children) {
  for (Child& child : children) {
    if (child.process && !HasEnded(child, 0)) {
      ::TerminateProcess(child.process.get(), 99);
      // TerminateProcess returns before the process is gone; the wait lets its files be released.
      HasEnded(child);
    }
  }
  // Closes the handles and invalidates references to the children.
  children.clear();
}

std::vector<std::wstring> MarkerFiles(const std::wstring& folder, const std::wstring& base) {
  std::vector<std::wstring> files;
  WIN32_FIND_DATAW data;
  fw::FindHandle find(::FindFirstFileW((folder + L"\\" + base + L".*.txt").c_str(), &data));
  if (!find) return files;
  do {
    files.push_back(folder + L"\\" + data.cFileName);
  } while (::FindNextFileW(find.get(), &data));
  return files;
}

void RemoveMarkers(const std::wstring& folder, const std::wstring& base) {
  for (const std::wstring& file : MarkerFiles(folder, base)) ::DeleteFileW(file.c_str());
}

Marker ReadMarker(const std::wstring& path) {
  Marker marker;
  fw::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  if (!file) return marker;
  std::string content(64 * 1024, '\0');
  DWORD read = 0;
  ::ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
  // Drops the unused zeros of the 64 KiB buffer, which would otherwise be parsed as text.
  content.resize(read);
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    // Splits at the first "=" only, so "upload=/custom.html?utf8=1&type=2" keeps the later ones in
    // its value. Lines without one are skipped.
    size_t eq = line.find('=');
    if (eq != std::string::npos) marker[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return marker;
}

std::optional<Marker> WaitForMarker(const std::wstring& folder, const std::wstring& base,
                                    const std::function<bool(const Marker&)>& accept,
                                    DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  do {
    for (const std::wstring& file : MarkerFiles(folder, base)) {
      Marker marker = ReadMarker(file);
      // A file that can't be opened reads as an empty marker; a predicate that demands a key
      // refuses it, and the next round reads the file again.
      if (accept(marker)) return marker;
    }
    ::Sleep(kPollMs);
  } while (::GetTickCount() - start < timeoutMs);
  return std::nullopt;
}

std::optional<Marker> WaitForMarker(const std::wstring& folder, const std::wstring& base,
                                    DWORD timeoutMs) {
  return WaitForMarker(folder, base, [](const Marker&) { return true; }, timeoutMs);
}

void EndMarkedProcesses(const std::wstring& folder, const std::wstring& base) {
  for (const std::wstring& file : MarkerFiles(folder, base)) {
    Marker marker = ReadMarker(file);
    auto pid = marker.find("pid");
    if (pid == marker.end()) continue;
    fw::Handle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                                     FALSE, std::stoul(pid->second)));
    if (!process) continue;
    wchar_t image[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (!::QueryFullProcessImageNameW(process.get(), 0, image, &length)) continue;
    // The call has replaced length with the number of characters written, without the terminator.
    std::wstring imageFolder(image, length);
    imageFolder = imageFolder.substr(0, imageFolder.find_last_of(L'\\'));
    // The id may have been reused by a process that is none of ours.
    if (_wcsicmp(imageFolder.c_str(), folder.c_str()) != 0) continue;
    if (::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process.get(), 99);
      ::WaitForSingleObject(process.get(), kEndTimeoutMs);
    }
  }
  // Comes last, because the loop needs the markers to find the processes.
  RemoveMarkers(folder, base);
}

}  // namespace testproc
