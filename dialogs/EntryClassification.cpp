#include "dialogs/EntryClassification.h"

#include <shlobj.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <tuple>

#include "framework/Text.h"
#include "resources/resource.h"

namespace {

constexpr size_t kMaxEntryLength = 2048;  // strings this long or longer are not entries we show
constexpr size_t kMaxEntries = 1000;      // a plug-in with more entries is not classified
constexpr DWORD kLongPathCapacity = 260;

struct CategoryText {
  const wchar_t* key;
  UINT descriptionId;
};

constexpr CategoryText kCategories[] = {
    {L"IE Advanced Options", IDS_CATEGORY_IE_ADVANCED_OPTIONS},
    {L"IE Extensions", IDS_CATEGORY_IE_EXTENSIONS},
    {L"IE Toolbar", IDS_CATEGORY_IE_TOOLBAR},
    {L"IE URL Search Hooks", IDS_CATEGORY_IE_URL_SEARCH_HOOKS},
    {L"ActiveX", IDS_CATEGORY_ACTIVEX},
    {L"BHO", IDS_CATEGORY_BHO},
    {L"IE Menu Extensions", IDS_CATEGORY_IE_MENU_EXTENSIONS},
    {L"IE Favorites", IDS_CATEGORY_IE_FAVORITES},
    {L"Start Menu Item", IDS_CATEGORY_START_MENU_ITEM},
    {L"Application Configuration File", IDS_CATEGORY_APP_CONFIG_FILE},
    {L"Application Setup Infomation", IDS_CATEGORY_APP_SETUP_INFO},
    {L"Auto Run", IDS_CATEGORY_AUTO_RUN},
    {L"Program Registry", IDS_CATEGORY_PROGRAM_REGISTRY},
    {L"Com Registry", IDS_CATEGORY_COM_REGISTRY},
    {L"Others", IDS_CATEGORY_OTHERS},
};

std::wstring DescriptionOf(const wchar_t* category) {
  for (const CategoryText& c : kCategories)
    if (std::wcscmp(c.key, category) == 0) return fw::LoadText(c.descriptionId);
  return {};
}

// A match of one of these, anywhere in the lower-cased entry, decides before anything else: the
// browser's own extension points say more about a plug-in than the hive they live in.
struct KeyRule {
  const wchar_t* key;  // lower case
  const wchar_t* category;
};
constexpr KeyRule kBrowserKeys[] = {
    {L"software\\microsoft\\internet explorer\\advancedoptions", L"IE Advanced Options"},
    {L"software\\microsoft\\internet explorer\\extensions", L"IE Extensions"},
    {L"software\\microsoft\\internet explorer\\toolbar", L"IE Toolbar"},
    {L"software\\microsoft\\internet explorer\\urlsearchhooks", L"IE URL Search Hooks"},
    {L"software\\microsoft\\code store database\\distribution units", L"ActiveX"},
    {L"software\\microsoft\\windows\\currentversion\\explorer\\browser helper objects", L"BHO"},
    {L"software\\microsoft\\internet explorer\\menuext", L"IE Menu Extensions"},
};

// Registry key lists tested after the folders, in this order. The run keys carry no hive, so they
// match under every hive; the plain program keys come before the COM keys, so a class registered
// under the machine's software key counts as a program's entry.
struct KeyList {
  std::vector<const wchar_t*> keys;  // as written; lower-cased when tested
  const wchar_t* category;
};
const std::vector<KeyList>& RegistryKeyLists() {
  static const std::vector<KeyList> lists = {
      {{L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\",
        L"HKLM\\SOFTWARE\\Classes\\Installer\\Products\\"},
       L"Application Setup Infomation"},
      {{L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices",
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\policies\\Explorer\\Run"},
       L"Auto Run"},
      {{L"hklm\\software\\", L"hkcu\\software\\"}, L"Program Registry"},
      {{L"HKCR\\TypeLib\\{", L"HKCR\\CLSID\\{", L"HKLM\\SOFTWARE\\Classes\\CLSID\\{", L"HKCR\\Interface\\{",
        L"hkcr\\"},
       L"Com Registry"},
  };
  return lists;
}

bool Contains(const std::wstring& text, const std::wstring& part) {
  return !part.empty() && text.find(part) != std::wstring::npos;
}

// A special folder, lower-cased; empty when it cannot be resolved (and then it matches nothing).
std::wstring FolderOf(int csidl, DWORD type) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, type, path))) return {};
  return classification::ToLower(path);
}

// The long form of an entry that names a file; the entry itself otherwise.
std::wstring LongFormOf(const std::wstring& s) {
  wchar_t buffer[kLongPathCapacity] = {};
  DWORD n = ::GetLongPathNameW(s.c_str(), buffer, kLongPathCapacity);
  if (n == 0 || n >= kLongPathCapacity) return s;
  return std::wstring(buffer, n);
}

const wchar_t* CategoryOfFolders(const std::wstring& t) {
  struct FolderGroup {
    int first;
    DWORD firstType;
    int second;
    DWORD secondType;
    const wchar_t* category;
  };
  // The common favourites folder is taken at its default location, as the suite always has.
  const FolderGroup groups[] = {
      {CSIDL_FAVORITES, SHGFP_TYPE_CURRENT, CSIDL_COMMON_FAVORITES, SHGFP_TYPE_DEFAULT, L"IE Favorites"},
      {CSIDL_PROGRAMS, SHGFP_TYPE_CURRENT, CSIDL_COMMON_PROGRAMS, SHGFP_TYPE_CURRENT, L"Start Menu Item"},
      {CSIDL_APPDATA, SHGFP_TYPE_CURRENT, CSIDL_COMMON_APPDATA, SHGFP_TYPE_CURRENT,
       L"Application Configuration File"},
  };
  for (const FolderGroup& g : groups) {
    if (Contains(t, FolderOf(g.first, g.firstType)) || Contains(t, FolderOf(g.second, g.secondType)))
      return g.category;
  }
  return nullptr;
}

const wchar_t* CategoryOfRegistryKey(const std::wstring& t) {
  for (const KeyList& list : RegistryKeyLists())
    for (const wchar_t* key : list.keys)
      if (Contains(t, classification::ToLower(key))) return list.category;
  return nullptr;
}

// Copies a text into a fixed field, cut to what the field holds.
template <size_t N>
void CopyCut(wchar_t (&field)[N], const std::wstring& text) {
  size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.data(), n, field);
  field[n] = L'\0';
}

wchar_t FoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

namespace classification {

std::wstring ToLower(std::wstring text) {
  if (!text.empty()) ::CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace classification

bool EntryCategoryLess::operator()(const EntryCategoryRecord& a, const EntryCategoryRecord& b) const {
  for (size_t i = 0;; ++i) {
    wchar_t x = FoldAscii(a.category[i]);
    wchar_t y = FoldAscii(b.category[i]);
    if (x != y) return x < y;
    if (x == L'\0') return false;
  }
}

bool ReadMultiStringProperty(IAntiPluginEntry* entry, const char* name, std::vector<std::wstring>& out) {
  out.clear();
  if (!entry) return false;
  int size = 0;
  int count = 0;
  if (!entry->GetStrings(name, nullptr, &size, &count)) return false;
  if (count <= 0 || size <= 0) return true;

  // One character more than asked for, always zero: the walk below then stops inside the buffer
  // even when the engine leaves the last string unterminated.
  std::vector<wchar_t> buffer(static_cast<size_t>(size) + 1, L'\0');
  int filled = size;
  if (!entry->GetStrings(name, buffer.data(), &filled, &count)) return false;
  buffer[static_cast<size_t>(size)] = L'\0';

  size_t position = 0;
  const size_t end = static_cast<size_t>(size);
  for (int number = 0; number < count && position < end; ++number) {
    const wchar_t* s = buffer.data() + position;
    size_t length = std::wcslen(s);
    if (length < kMaxEntryLength) out.emplace_back(s, length);
    position += length + 1;
  }
  return true;
}

int ClassifyRegistryEntries(const std::vector<std::wstring>& entries, EntryCategorySet& out) {
  if (entries.empty() || entries.size() > kMaxEntries) return 0;
  out.clear();
  for (const std::wstring& entry : entries) {
    const std::wstring s = classification::ToLower(entry);
    std::wstring category;
    std::wstring description;
    auto rule = std::find_if(std::begin(kBrowserKeys), std::end(kBrowserKeys),
                             [&](const KeyRule& r) { return s.find(r.key) != std::wstring::npos; });
    if (rule != std::end(kBrowserKeys)) {
      category = rule->category;
      description = DescriptionOf(rule->category);
    } else {
      std::tie(category, description) = ClassifyEntry(s);
    }
    EntryCategoryRecord record;
    CopyCut(record.category, category);
    CopyCut(record.description, description);
    CopyCut(record.path, s);
    out.insert(record);  // a category already present keeps its first entry
  }
  return static_cast<int>(out.size());
}

std::pair<std::wstring, std::wstring> ClassifyEntry(const std::wstring& lowered) {
  const std::wstring t = classification::ToLower(LongFormOf(lowered));
  const wchar_t* category = CategoryOfFolders(t);
  if (!category) category = CategoryOfRegistryKey(t);
  if (!category) category = L"Others";
  return {category, DescriptionOf(category)};
}
