/*
 * Turns the text of a registration into one file path, then reads a few facts from the file at
 * that path. ModulePathOf expands variables, takes off quotes and arguments, and looks through
 * rundll32 to the file it is asked to load. ReadModuleFacts opens a path and notes whether it
 * could be opened, whether it has a certificate table and what two of its version strings say. The
 * two share no state: the caller hands the path from one to the other. When the open or the
 * version lookup fails, the facts gathered so far are returned.
 */
#include "suite/sorvane/machine/ModuleFile.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "suite/common/StandIn.h"
#include "suite/sorvane/machine/Views.h"

namespace sorvane::machine {
namespace {

std::wstring Expand(const std::wstring& text) {
  if (text.find(L'%') == std::wstring::npos) return text;
  // The first call measures, terminator included, and the second fills the buffer. Text that
  // cannot be expanded, or would need more than 32768 characters, comes back unexpanded.
  DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (needed == 0 || needed > 32768) return text;
  std::vector<wchar_t> buffer(needed + 1);
  DWORD written = ExpandEnvironmentStringsW(text.c_str(), buffer.data(), needed + 1);
  return written == 0 || written > needed + 1 ? text : std::wstring(buffer.data());
}

std::wstring Trimmed(const std::wstring& s) {
  size_t first = s.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return s.substr(first, s.find_last_not_of(L" \t") - first + 1);
}

bool EndsWithNoCase(const std::wstring& s, const wchar_t* tail) {
  size_t n = wcslen(tail);
  return s.size() >= n && _wcsicmp(s.c_str() + s.size() - n, tail) == 0;
}

// Without quotes the path ends at the first space after which the text so far names a file, or
// at the first space after an executable's extension; else it is the whole text.
std::wstring UnquotedPath(const std::wstring& text) {
  // For "C:\My App\a.exe /s" the first head is "C:\My". Unless that names a file, the search goes
  // on to "C:\My App\a.exe", which is accepted by its extension even when no such file is there.
  for (size_t space = text.find(L' '); space != std::wstring::npos; space = text.find(L' ', space + 1)) {
    std::wstring head = text.substr(0, space);
    if (standin::FileExists(head) || EndsWithNoCase(head, L".exe") || EndsWithNoCase(head, L".dll")) return head;
  }
  return text;
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The rest of a command line after its program.
std::wstring ArgumentsAfter(const std::wstring& text, const std::wstring& program) {
  // The program must occur in the text exactly as FirstPath returned it, so the caller passes text
  // that was expanded and trimmed the same way. A closing quote right after the program is skipped
  // too.
  size_t at = text.find(program);
  if (at == std::wstring::npos) return {};
  size_t end = at + program.size();
  if (end < text.size() && text[end] == L'"') ++end;
  return Trimmed(text.substr(end));
}

std::wstring FirstPath(const std::wstring& raw) {
  std::wstring text = Trimmed(Expand(raw));
  if (text.empty()) return {};
  if (text[0] == L'"') {
    size_t close = text.find(L'"', 1);
    return close == std::wstring::npos ? text.substr(1) : text.substr(1, close - 1);
  }
  return UnquotedPath(text);
}

bool HasCertificateTable(HANDLE file) {
  BYTE header[4096] = {};
  DWORD read = 0;
  if (!ReadFile(file, header, sizeof(header), &read, nullptr) || read < 0x40) return false;
  LONG peOffset = 0;
  memcpy(&peOffset, header + 0x3C, sizeof(peOffset));
  // The negative check comes before the cast, so adding 0x78 to the offset cannot wrap. A PE
  // header that lies beyond the 4096 bytes read counts as having no table.
  if (header[0] != 'M' || header[1] != 'Z' || peOffset < 0 || static_cast<DWORD>(peOffset) + 0x18 + 0x60 > read) return false;
  const BYTE* pe = header + peOffset;
  if (memcmp(pe, "PE\0\0", 4) != 0) return false;
  const BYTE* optional = pe + 0x18;
  WORD magic = 0;
  memcpy(&magic, optional, sizeof(magic));
  // The security directory is the fifth data directory; its offset depends on the PE kind.
  size_t directories = magic == 0x20B ? 0x70 : 0x60;
  // A directory entry is 8 bytes, an address and then a size, so four entries are passed over:
  // 0x70 + 32 = 0x90 for the 0x20B kind. The size is read 4 bytes into the entry.
  size_t at = directories + 4 * 8;
  if (static_cast<DWORD>(peOffset) + 0x18 + at + 8 > read) return false;
  DWORD size = 0;
  memcpy(&size, optional + at + 4, sizeof(size));
  return size != 0;
}

std::wstring VersionText(const std::vector<BYTE>& block, const wchar_t* name) {
  struct Translation {
    WORD language, codePage;
  };
  Translation* translations = nullptr;
  UINT size = 0;
  std::vector<std::wstring> tables;
  if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &size))
    for (UINT i = 0; i < size / sizeof(Translation); ++i) {
      wchar_t table[16];
      wsprintfW(table, L"%04x%04x", translations[i].language, translations[i].codePage);
      tables.push_back(table);
    }
  // These tables are tried after the ones the file declares, so a block whose translation list is
  // absent or matches none of its string tables can still give a text.
  tables.push_back(L"080404b0");
  tables.push_back(L"040904b0");
  tables.push_back(L"040904e4");
  for (const auto& table : tables) {
    std::wstring query = L"\\StringFileInfo\\" + table + L"\\" + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) && value && length > 0) {
      // The value ends at its first terminator or at the reported length, whichever comes first.
      size_t n = 0;
      while (n < length && value[n]) ++n;
      return std::wstring(value, n);
    }
  }
  return {};
}

}  // namespace

std::wstring ModulePathOf(const std::wstring& text) {
  std::wstring path = FirstPath(text);
  if (EndsWithNoCase(FileNameOf(path), L"rundll32.exe") || EndsWithNoCase(FileNameOf(path), L"rundll32")) {
    // For "rundll32.exe C:\a\x.dll,Entry" the path is "rundll32.exe" and the rest
    // "C:\a\x.dll,Entry", which is cut at the comma. A quoted file has already lost its ",Entry"
    // in FirstPath. With nothing after it, rundll32 itself is the module.
    std::wstring rest = FirstPath(ArgumentsAfter(Trimmed(Expand(text)), path));
    size_t comma = rest.find(L',');
    if (comma != std::wstring::npos) rest = Trimmed(rest.substr(0, comma));
    if (!rest.empty()) return rest;
  }
  return path;
}

ModuleFacts ReadModuleFacts(const std::wstring& path, bool x64) {
  ModuleFacts facts;
  if (path.empty()) return facts;
  // Must be constructed before the file is opened and stay alive through the version calls, which
  // open the path again by name. Otherwise a 32-bit process would be redirected to the 32-bit
  // system folder.
  NativeFileView view(x64);
  standin::File file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return facts;
  facts.exists = true;
  facts.signedFile = HasCertificateTable(file.get());
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0 || size > (16u << 20)) return facts;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return facts;
  facts.company = VersionText(block, L"CompanyName");
  facts.description = VersionText(block, L"FileDescription");
  return facts;
}

}  // namespace sorvane::machine
