/*
 * Reads the program's own string and menu resources in a language picked at run time.
 * SetTextLanguage stores the choice in g_language, which Text and LoadMainMenu consult on each
 * call. What was fetched earlier keeps its language, so the choice must come first.
 */
#include "suite/host/HostTexts.h"

#include "suite/host/resource.h"

namespace {

const LANGID kChinese = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
LANGID g_language = kChinese;

// LoadString takes the thread's language; a string of another language is read from its block of
// sixteen counted strings.
std::wstring StringIn(LANGID language, UINT id) {
  HMODULE self = GetModuleHandleW(nullptr);
  // Blocks count from 1: id 100 lies in block 7 as entry 4.
  HRSRC found = FindResourceExW(self, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
  const auto* block = found ? static_cast<const wchar_t*>(LockResource(LoadResource(self, found))) : nullptr;
  if (!block) return {};
  // Each entry is a length followed by that many characters without a terminator; an unused one
  // has length 0 and yields an empty text.
  for (UINT i = 0; i < id % 16; ++i) block += 1 + *block;
  return std::wstring(block + 1, *block);
}

}  // namespace

void SetTextLanguage(LANGID language) { g_language = language; }

std::wstring Text(UINT id) {
  std::wstring text = StringIn(g_language, id);
  return text.empty() ? StringIn(kChinese, id) : text;
}

HMENU LoadMainMenu() {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceExW(self, RT_MENU, MAKEINTRESOURCEW(IDM_MAIN), g_language);
  if (!found) found = FindResourceExW(self, RT_MENU, MAKEINTRESOURCEW(IDM_MAIN), kChinese);
  const void* menu = found ? LockResource(LoadResource(self, found)) : nullptr;
  return menu ? LoadMenuIndirectW(menu) : nullptr;
}

void ShowMessage(HWND owner, const std::wstring& text, UINT icon) {
  MessageBoxW(owner, text.c_str(), Text(IDS_TITLE).c_str(), MB_OK | icon);
}
