/*
 * Turns a text list of SHA-256 digests and file names into entries in memory and answers whether a
 * digest is listed for one of several names. Load reads the whole file and hands it to Parse,
 * which stores a binary digest and a normalised name for each well-formed line. Lists then
 * searches those entries.
 */
#include "integrity/Manifest.h"

#include "framework/Handles.h"

namespace integrity {
namespace {

constexpr DWORD kMaxManifestSize = 4 * 1024 * 1024;
constexpr size_t kHexDigits = 64;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Two digits make one byte, high digit first: "3f" gives 3 << 4 | 15 = 63. The length is not
// checked here, so the caller must pass at least 64 characters.
bool ParseDigest(const std::string& hex, Digest* out) {
  for (size_t i = 0; i < out->size(); ++i) {
    const int high = HexValue(hex[2 * i]), low = HexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    (*out)[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

// Malformed UTF-8 makes the sizing call return 0, and so does empty input. Both come back as an
// empty string, which makes Parse skip the line.
std::wstring FromUtf8(const std::string& text) {
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace

// Slashes are turned first so that a leading "./" is stripped too: "./bin/a.dll" becomes
// "bin\a.dll".
std::wstring NormaliseName(std::wstring name) {
  for (wchar_t& c : name)
    if (c == L'/') c = L'\\';
  while (name.compare(0, 2, L".\\") == 0) name.erase(0, 2);
  return name;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool Manifest::Load(const std::wstring& path) {
  // Cleared before anything can fail, so a failed load leaves an empty list and not the previous
  // one.
  entries_.clear();
  fw::FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxManifestSize) return false;
  std::string text(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!text.empty() && !::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) return false;
  text.resize(read);
  Parse(text);
  return true;
}

void Manifest::Parse(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "<digest>  <name>" or "<digest> *<name>"
    if (line.size() < kHexDigits + 3 || line[kHexDigits] != ' ' ||
        (line[kHexDigits + 1] != ' ' && line[kHexDigits + 1] != '*'))
      continue;
    // The length check above guarantees 64 digits, two separators and at least one byte of name,
    // so the fixed offsets below stay in range.
    Entry entry;
    if (!ParseDigest(line.substr(0, kHexDigits), &entry.digest)) continue;
    entry.name = NormaliseName(FromUtf8(line.substr(kHexDigits + 2)));
    if (entry.name.empty()) continue;
    entries_.push_back(std::move(entry));
  }
}

// A name that stands on several lines matches with the digest of any of them.
bool Manifest::Lists(const std::vector<std::wstring>& names, const Digest& digest) const {
  for (const Entry& entry : entries_) {
    if (entry.digest != digest) continue;
    for (const std::wstring& name : names)
      if (SameName(entry.name, name)) return true;
  }
  return false;
}

}  // namespace integrity
