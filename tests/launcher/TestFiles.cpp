/*
 * Converts text to and from code page 936, manages temporary folders, and reads and writes whole
 * files as raw bytes for the launcher tests. WorkFolder relies on RemoveTree both to start empty
 * and to clean up. Log text passes from ReadBytes through LogLines to SplitLines, and
 * WaitForLogLines repeats that path until enough lines are there. RawProfileValue works on text
 * already in memory, so its caller reads the file first.
 */
#include "tests/launcher/TestFiles.h"

#include <atomic>

namespace unlatcher_test {

std::string Gbk(const std::wstring& text) {
  // The conversion functions treat a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  // The explicit length keeps the terminating null out of the count. A Chinese character takes two
  // bytes, so L"a文" gives n = 3.
  int n = WideCharToMultiByte(936, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(936, 0, text.c_str(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring FromGbk(const std::string& bytes) {
  if (bytes.empty()) return {};
  // Here n counts UTF-16 units: the three bytes of "a文" give 2.
  int n = MultiByteToWideChar(936, 0, bytes.c_str(), int(bytes.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(936, 0, bytes.c_str(), int(bytes.size()), out.data(), n);
  return out;
}

WorkFolder::WorkFolder() {
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The process id separates test programs running at once, and the counter separates folders
  // within one. GetTempPathW ends its path with a backslash, so none is added.
  path_ = std::wstring(temp) + L"unlatcher-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(++counter);
  // Windows reuses process ids, so a folder left by an earlier run may bear this name.
  RemoveTree(path_);
  CreateDirectoryW(path_.c_str(), nullptr);
}

WorkFolder::~WorkFolder() {
  RemoveTree(path_);
}

// Merges into an existing target folder and overwrites files of the same name. False means that
// the source could not be listed or that at least one entry failed.
bool CopyFolder(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((from + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    std::wstring name = found.cFileName;
    // Following "." would recurse without end. In a do-while loop, continue still goes through
    // FindNextFileW, so the search moves on.
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ok = CopyFolder(from + L"\\" + name, to + L"\\" + name) && ok;
    else
      ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return ok;
}

// A missing path is no error. Failed deletes are not reported, so a file still held open stays
// behind with its parent folders.
void RemoveTree(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Clears the read-only attribute first, because DeleteFileW and RemoveDirectoryW refuse entries
  // that carry it.
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL | (attributes & FILE_ATTRIBUTE_DIRECTORY));
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      // Contents go before their folder, since RemoveDirectoryW needs it empty.
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

std::string ReadBytes(const std::wstring& path, bool* exists) {
  // Sharing all three kinds of access lets a test read a file, such as the log, while another
  // process has it open for writing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (exists) *exists = file != INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
  CloseHandle(file);
  return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // A short write counts as a failure too.
  bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(file);
  return ok;
}

namespace {

// Accepts LF and CR LF. Empty lines inside the text are kept, but a final line end adds none:
// "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

bool RawProfileValue(const std::string& file, const std::string& section, const std::string& key,
                     std::string* value) {
  bool inSection = false;
  for (const std::string& line : SplitLines(file)) {
    if (!line.empty() && line[0] == '[') {
      // The whole line must be the bracketed name, compared without regard to case. Any other line
      // starting with a bracket ends the section.
      inSection = lstrcmpiA(line.c_str(), ("[" + section + "]").c_str()) == 0;
      continue;
    }
    // The key must start the line and match in case, with no space before the equals sign. For key
    // "k", the line "k= v" gives " v" with its space. Without a match, value is left untouched.
    if (inSection && line.compare(0, key.size() + 1, key + "=") == 0) {
      *value = line.substr(key.size() + 1);
      return true;
    }
  }
  return false;
}

std::vector<std::string> LogLines() {
  // A line still being written is not counted yet.
  std::string text = ReadBytes(kScriptLog);
  // Cuts after the last line end: "a\nb" gives only "a", and text without a line end gives no
  // lines.
  size_t complete = text.rfind('\n');
  return SplitLines(complete == std::string::npos ? std::string() : text.substr(0, complete + 1));
}

// Reads once before waiting, so a limit of 0 still returns the present lines. After a timeout the
// result may hold fewer than count, which the caller must check.
std::vector<std::string> WaitForLogLines(size_t count, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  std::vector<std::string> lines = LogLines();
  while (lines.size() < count && GetTickCount() - start < timeoutMs) {
    Sleep(50);
    lines = LogLines();
  }
  return lines;
}

}  // namespace unlatcher_test
