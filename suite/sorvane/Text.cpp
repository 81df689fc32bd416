/*
 * Converts, compares and formats text, and reads and replaces whole files, for the rest of the
 * engine. The functions share no state. Failure shows as an empty string, false or zero, not as an
 * exception of their own.
 */
#include "suite/sorvane/Text.h"

#include "suite/common/StandIn.h"

#include <cwchar>
#include <cwctype>

namespace sorvane {
namespace {

}  // namespace

std::wstring FromAnsi(const char* text, int length) {
  if (!text || length <= 0) return {};
  // The first call measures and the second converts. As the length is explicit, no terminator is
  // counted, and n is exactly the size of the string.
  int n = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  std::wstring out(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, length, out.data(), n);
  return out;
}

bool ReadFileBytes(const std::wstring& path, std::string* bytes) {
  standin::File file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  // The limit is 64 MiB (67,108,864 bytes), which also keeps the size within the DWORD of the
  // single read below.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20)) return false;
  bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes->empty() && !ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr))
    return false;
  // Cuts off the zero filling if the file got shorter after its size was taken.
  bytes->resize(read);
  return true;
}

bool ReplaceFileBytes(const std::wstring& path, const std::string& bytes) {
  std::wstring temporary = path + L".tmp";
  {
    // Opened without sharing, so the handle must be closed by the end of this block before the
    // file can be moved. Until that move the target keeps its old content.
    standin::File file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file || !standin::WriteAll(file.get(), bytes)) return false;
  }
  return MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

std::wstring Trim(const std::wstring& s) {
  // The byte order mark is skipped only at the front; a text of nothing but blanks and marks gives
  // an empty string.
  size_t first = s.find_first_not_of(L" \t\r\n\xFEFF");
  if (first == std::wstring::npos) return {};
  size_t last = s.find_last_not_of(L" \t\r\n");
  return s.substr(first, last - first + 1);
}

bool EqualsNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

int CopyText(const std::wstring& text, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  // One place is kept for the terminator: "plugin" with capacity 5 becomes "plug".
  size_t n = text.size() < static_cast<size_t>(capacity - 1) ? text.size() : static_cast<size_t>(capacity - 1);
  text.copy(buffer, n);
  buffer[n] = 0;
  return 1;
}

std::wstring FormatTime(const SYSTEMTIME& t) {
  wchar_t text[32] = {};
  swprintf(text, 32, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

bool ParseTime(const std::wstring& text, SYSTEMTIME* t) {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  int n = swscanf(text.c_str(), L"%u-%u-%u %u:%u:%u", &y, &mo, &d, &h, &mi, &s);
  // Five fields are enough, so the seconds may be missing: "2024-03-05 10:20" gives second 0. On
  // false, *t is left as it was.
  if (n < 5 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
  *t = SYSTEMTIME{};
  t->wYear = static_cast<WORD>(y);
  t->wMonth = static_cast<WORD>(mo);
  t->wDay = static_cast<WORD>(d);
  t->wHour = static_cast<WORD>(h);
  t->wMinute = static_cast<WORD>(mi);
  t->wSecond = static_cast<WORD>(s);
  // The day of the week follows from the date.
  FILETIME f{};
  if (SystemTimeToFileTime(t, &f)) FileTimeToSystemTime(&f, t);
  return true;
}

}  // namespace sorvane
