/*
 * Loads four tables of named records from an XML file and answers lookups from memory. Load runs
 * one ReadTable pass per table, and each pass opens the file again and keeps the elements marked
 * as used. Prompts and windows hold only the names of texts and pictures, which are resolved at
 * lookup, so a dangling name shows up as a failed lookup and not as a failed load.
 */
#include "uikit/UIConfig.h"

#include <cwctype>

#include "services/SuiteServices.h"
#include "uikit/XmlArchive.h"

namespace {

constexpr wchar_t kDeclaration[] = L"version='1.0' encoding='utf-16'";

// Narrows a half-open range from both ends: "  ok " ends with begin 2 and end 4, giving "ok". Text
// of blanks alone leaves begin equal to end and gives an empty string.
std::wstring Trimmed(const std::wstring& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::iswspace(text[begin])) ++begin;
  while (end > begin && std::iswspace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A required text attribute: false when it is missing (the element is then skipped).
bool ReadName(const CXMLArchiveItem& item, const wchar_t* attribute, std::wstring& out) {
  // Only a missing attribute fails here; one that is present but blank passes as an empty name.
  if (!item.GetString(attribute, out, L"")) return false;
  out = Trimmed(out);
  return true;
}

// Ordinal comparison does not depend on the user's locale. Only stored names were trimmed, so a
// name asked for with blanks around it does not match.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

// Linear search in file order. The pointer leads into the table itself and is good only until the
// table changes.
template <typename Record>
const Record* Find(const std::vector<Record>& table, const std::wstring& name) {
  for (const Record& record : table)
    if (SameName(record.name, name)) return &record;
  return nullptr;
}

// Opens the file anew, selects `elementPath` and appends the record that `build` makes of every
// element marked "Used"; `build` answers false for an element lacking a required attribute.
template <typename Record, typename Build>
bool ReadTable(const std::wstring& path, const std::wstring& elementPath, std::vector<Record>& table, Build build) {
  CXMLArchive archive(path.c_str(), CXMLArchive::kLoad, kDeclaration);
  if (!archive.IsLoaded()) return false;
  CXMLArchiveItemList items = archive.SelectItems(elementPath.c_str());
  for (int i = 0; i < items.GetCount(); ++i) {
    CXMLArchiveItem item = items.GetItem(i);
    int used = 0;
    // A missing or non-numeric "Used" reads as 0, so elements are left out unless they opt in.
    item.GetInt(L"Used", used, 0);
    if (used == 0) continue;
    Record record;
    if (build(item, record)) table.push_back(std::move(record));
  }
  // True even when the path matched nothing: a file without one of the sections still loads, with
  // that table empty.
  return true;
}

}  // namespace

bool UIConfig::Load(const std::wstring& path, const std::wstring& rootName) {
  if (loaded_) return true;
  // SelectItems splits at both kinds of slash, so the backslash here and the slashes below form
  // one path: root, UIConfig, Picture, PicItem.
  const std::wstring root = rootName + L"\\";
  bool read = ReadPictures(path, root + L"UIConfig/Picture/PicItem") &&
              ReadTexts(path, root + L"UIConfig/Text/TextItem") &&
              ReadPrompts(path, root + L"UIConfig/Prompt/PromptItem") &&
              ReadWins(path, root + L"UIConfig/Win/WinItem");
  if (!read) {
    // The passes append, so records of the passes that succeeded must go, or a later try would add
    // them twice.
    Clear();
    return false;
  }
  loaded_ = 1;
  return true;
}

void UIConfig::Clear() {
  pictures_.clear();
  texts_.clear();
  prompts_.clear();
  wins_.clear();
}

bool UIConfig::ReadPictures(const std::wstring& path, const std::wstring& elementPath) {
  return ReadTable(path, elementPath, pictures_, [](const CXMLArchiveItem& item, PictureItem& r) {
    return ReadName(item, L"Name", r.name) && ReadName(item, L"Type", r.type) && ReadName(item, L"Path", r.path);
  });
}

bool UIConfig::ReadTexts(const std::wstring& path, const std::wstring& elementPath) {
  return ReadTable(path, elementPath, texts_, [](const CXMLArchiveItem& item, TextItem& r) {
    // The value is kept as written: its blanks may be meant.
    return ReadName(item, L"Name", r.name) && ReadName(item, L"Type", r.type) &&
           item.GetString(L"Value", r.value, L"");
  });
}

bool UIConfig::ReadPrompts(const std::wstring& path, const std::wstring& elementPath) {
  return ReadTable(path, elementPath, prompts_, [](const CXMLArchiveItem& item, PromptItem& r) {
    return ReadName(item, L"Name", r.name) && ReadName(item, L"PictureName", r.pictureName) &&
           ReadName(item, L"TextName", r.textName);
  });
}

// The three names are required but the sizes are not: a window without Width or Height is kept
// with 0, which callers can tell from the -1 of an unknown window.
bool UIConfig::ReadWins(const std::wstring& path, const std::wstring& elementPath) {
  return ReadTable(path, elementPath, wins_, [](const CXMLArchiveItem& item, WinItem& r) {
    if (!ReadName(item, L"Name", r.name) || !ReadName(item, L"IconName", r.iconName) ||
        !ReadName(item, L"CaptionName", r.captionName))
      return false;
    item.GetInt(L"Width", r.width, 0);
    item.GetInt(L"Height", r.height, 0);
    return true;
  });
}

bool UIConfig::GetText(const std::wstring& name, std::wstring& out) const {
  const TextItem* text = Find(texts_, name);
  if (!text) return false;
  const std::wstring& v = text->value;
  std::wstring lines;
  lines.reserve(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    // Two characters become one line feed, so the file's a\nb of four characters comes out as
    // three. A backslash at the very end or before another character is kept as it is, and there
    // is no escape for a literal backslash followed by n.
    if (v[i] == L'\\' && i + 1 < v.size() && v[i + 1] == L'n') {
      lines += L'\n';
      ++i;
    } else {
      lines += v[i];
    }
  }
  out = std::move(lines);
  return true;
}

bool UIConfig::GetPicturePath(const std::wstring& name, std::wstring& out) const {
  const PictureItem* picture = Find(pictures_, name);
  if (!picture) return false;
  out = picture->path;
  return true;
}

// Null stands alike for an unknown name, an absent kit, a kit without a picture loader and a null
// result from the loader.
HBITMAP UIConfig::LoadPicture(const std::wstring& name) const {
  std::wstring path;
  if (!GetPicturePath(name, path)) return nullptr;
  ISkivra* kit = services::Kit();
  IKitPictures* pictures = kit ? kit->GetPictures() : nullptr;
  return pictures ? pictures->Load(path.c_str()) : nullptr;
}

bool UIConfig::GetPrompt(const std::wstring& name, PromptItem& out) const {
  const PromptItem* prompt = Find(prompts_, name);
  if (!prompt) return false;
  out = *prompt;
  return true;
}

HBITMAP UIConfig::LoadPromptPicture(const std::wstring& name) const {
  PromptItem prompt;
  return GetPrompt(name, prompt) ? LoadPicture(prompt.pictureName) : nullptr;
}

// Two lookups in a row, prompt and then text; false when either name is unknown, with out left
// untouched.
bool UIConfig::GetPromptText(const std::wstring& name, std::wstring& out) const {
  PromptItem prompt;
  return GetPrompt(name, prompt) && GetText(prompt.textName, out);
}

bool UIConfig::GetWin(const std::wstring& name, WinItem& out) const {
  const WinItem* win = Find(wins_, name);
  if (!win) return false;
  out = *win;
  return true;
}

int UIConfig::GetWinWidth(const std::wstring& name) const {
  const WinItem* win = Find(wins_, name);
  return win ? win->width : -1;
}

int UIConfig::GetWinHeight(const std::wstring& name) const {
  const WinItem* win = Find(wins_, name);
  return win ? win->height : -1;
}

// Goes through the text table like a prompt, so line feeds are converted in captions too.
bool UIConfig::GetWinCaption(const std::wstring& name, std::wstring& out) const {
  WinItem win;
  return GetWin(name, win) && GetText(win.captionName, out);
}
