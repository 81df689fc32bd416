/*
 * Stores trusted plug-ins as UTF-8 text, one line of seven tab-separated fields per entry, and
 * reads them back. The path is the object's only state: Load reads the file afresh and Save writes
 * the whole list, so changing one entry means loading, editing and saving all of them.
 */
#include "suite/sorvane/machine/TrustList.h"

#include "suite/sorvane/Text.h"

namespace sorvane::machine {
namespace {

// Fields are separated by tabs: a tab or line break inside a text becomes a space.
std::wstring Field(const std::wstring& text) {
  // The replacement is not undone on loading, so a title with a tab comes back with a space.
  std::wstring field = text;
  for (auto& c : field)
    if (c == L'\t' || c == L'\r' || c == L'\n') c = L' ';
  return field;
}

std::vector<std::wstring> Split(const std::wstring& line) {
  std::vector<std::wstring> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find(L'\t', start);
    // Empty fields are kept so that positions stay fixed: two tabs in a row give an empty field,
    // and a line with n tabs gives n + 1 fields.
    fields.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
    if (tab == std::wstring::npos) return fields;
    start = tab + 1;
  }
}

// The leading # makes Load pass over this line.
constexpr wchar_t kHeader[] = L"# Trusted plug-ins: id, kind, time trusted (local), title, legacy id, company, description";

}  // namespace

std::vector<TrustedPlugin> TrustList::Load() const {
  std::vector<TrustedPlugin> entries;
  std::string bytes;
  if (!ReadFileBytes(path_, &bytes)) return entries;
  std::wstring text = FromUtf8(bytes);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    // The last line may lack a line break; moving start past the end then stops the loop.
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (line.empty() || line[0] == L'#') continue;
    std::vector<std::wstring> f = Split(line);
    TrustedPlugin entry;
    // Fields beyond the seventh are ignored, but a line with fewer, without an id or with an
    // unreadable time is dropped, and a later Save of the loaded list removes it from the file.
    if (f.size() < 7 || f[0].empty() || !ParseTime(f[2], &entry.time)) continue;
    entry.id = f[0];
    entry.kind = f[1];
    entry.title = f[3];
    entry.legacyId = f[4];
    entry.company = f[5];
    entry.description = f[6];
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool TrustList::Save(const std::vector<TrustedPlugin>& entries) const {
  std::wstring text = std::wstring(kHeader) + L"\r\n";
  for (const auto& e : entries)
    text += Field(e.id) + L"\t" + Field(e.kind) + L"\t" + FormatTime(e.time) + L"\t" + Field(e.title) + L"\t" +
            Field(e.legacyId) + L"\t" + Field(e.company) + L"\t" + Field(e.description) + L"\r\n";
  return ReplaceFileBytes(path_, ToUtf8(text));
}

}  // namespace sorvane::machine
