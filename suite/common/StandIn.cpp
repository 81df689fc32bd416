/*
 * Text conversion, path checks and file output built straight on Windows calls. AppendLine ties
 * several of them together: it opens the file, turns the line into UTF-8 and hands it to WriteAll.
 * Failures come back as an empty string, 0 or false.
 */
#include "suite/common/StandIn.h"

namespace standin {

std::wstring FromUtf8(const std::string& bytes) {
  if (bytes.empty()) return {};
  // The first call only measures. With an explicit byte count no terminator is added or counted,
  // so n is exactly the text's length.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring FolderOf(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameW(module, path, MAX_PATH);
  // A result of MAX_PATH means a cut path, which is treated as a failure.
  if (n == 0 || n >= MAX_PATH) return {};
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L'\\'));
}

bool FileExists(const std::wstring& path) {
  DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int CopyOut(const std::wstring& text, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  // The terminator needs room too: five characters fit a capacity of 6, not 5.
  if (text.size() >= static_cast<size_t>(capacity)) {
    buffer[0] = 0;
    return 0;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return 1;
}

bool WriteAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

bool AppendLine(const std::wstring& path, const std::wstring& line) {
  // FILE_APPEND_DATA alone: every write lands at the end.
  File file(::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  // Text and line end go out in one write, so another appender cannot land between them.
  return file && WriteAll(file.get(), ToUtf8(line) + "\r\n");
}

}  // namespace standin
