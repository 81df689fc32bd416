#include "engine/CleanLog.h"

#include "engine/EngineProperty.h"
#include "engine/ModuleFile.h"
#include "framework/Handles.h"
#include "framework/Text.h"
#include "services/SuiteServices.h"

namespace engine {
namespace {

// String-table texts of the two line kinds ("... - %s - %s\r\n"; the second field stays empty).
constexpr UINT kLineOther = 40018;
constexpr UINT kLineBadRated = 40019;

std::wstring LogLine(IAntiPluginEntry* entry) {
  const int cleanType = ReadNumber(entry, L"CleanType");
  auto title = ReadProperty(entry, L"Title");
  if (!title) return {};
  const bool badRated = cleanType == 4 || cleanType == 5;
  const std::wstring format = fw::LoadText(badRated ? kLineBadRated : kLineOther);
  return fw::Format(format.c_str(), title->c_str(), L"");
}

std::wstring BlockHeader() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return fw::Format(L"%d-%02d-%02d %02d:%02d\r\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
}

}  // namespace

std::wstring CleanLogPath() {
  std::wstring path;
  if (!ModuleFilePath(services::HostFolder().c_str(), L"plug.log", &path)) return {};
  return path;
}

HRESULT WriteCleanLog(const EntryList& entries) {
  if (entries.empty()) return S_OK;
  const std::wstring path = CleanLogPath();
  if (path.empty()) return E_FAIL;
  fw::FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return E_FAIL;

  std::wstring body;
  for (IAntiPluginEntry* entry : entries)
    if (entry) body += LogLine(entry);
  if (body.empty()) return S_OK;

  // A log marked read-only keeps what it holds; not every file system refuses the write itself
  // (Wine run by the administrator does not), so the mark is read from the handle written through.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
    return S_OK;

  const std::wstring text = BlockHeader() + body;
  // A block that cannot be placed after what the file holds is lost rather than written over it.
  LARGE_INTEGER end{};
  if (!::SetFilePointerEx(file.get(), LARGE_INTEGER{}, &end, FILE_END)) return S_OK;
  const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  DWORD written = 0;
  if (!::WriteFile(file.get(), text.data(), bytes, &written, nullptr) || written != bytes) {
    // Part of a block (a disk that filled up) would leave every later block of the UTF-16 text
    // misaligned: the file is cut back to the blocks it held.
    if (::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN)) ::SetEndOfFile(file.get());
  }
  return S_OK;
}

}  // namespace engine
