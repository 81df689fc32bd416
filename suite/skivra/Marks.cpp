/*
 * Splits text with inline marks into styled runs, or removes the marks. Scan cuts the text into
 * plain stretches and mark bodies for both public functions, so they agree on what a mark is. In
 * ParseMarks each mark body alters one running style, which stays in force across line breaks
 * until another mark changes it.
 */
#include "suite/skivra/Marks.h"

#include <cwctype>

namespace skivra {
namespace {

constexpr std::wstring_view kOpen = L"[.]";
constexpr std::wstring_view kClose = L"[/.]";
constexpr int kMinPoints = 1;
constexpr int kMaxPoints = 72;

std::wstring_view Trim(std::wstring_view s) {
  while (!s.empty() && std::iswspace(s.front())) s.remove_prefix(1);
  while (!s.empty() && std::iswspace(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

void ApplySetting(std::wstring_view key, std::wstring_view value, TextStyle& style) {
  if (EqualsNoCase(key, L"bold")) {
    if (EqualsNoCase(value, L"true") || value == L"1") style.bold = true;
    if (EqualsNoCase(value, L"false") || value == L"0") style.bold = false;
  } else if (EqualsNoCase(key, L"size")) {
    // Three digits at most keep the sum below 1000, so it cannot overflow. "12" becomes 1 * 10 + 2
    // = 12, while "100", "-5" and "9pt" leave the size as it was.
    if (value.empty() || value.size() > 3) return;
    int points = 0;
    for (wchar_t c : value) {
      if (c < L'0' || c > L'9') return;
      points = points * 10 + (c - L'0');
    }
    if (points >= kMinPoints && points <= kMaxPoints) style.points = points;
  }
}

// Settings apply from left to right, so the last one for a key wins. Spaces around key and value
// are dropped, and a part without "=" is skipped.
void ApplyMark(std::wstring_view body, TextStyle& style) {
  while (!body.empty()) {
    size_t end = body.find(L';');
    std::wstring_view setting = body.substr(0, end);
    // The end needs its own case: npos + 1 wraps to 0 and would yield the same body again without
    // end.
    body = end == std::wstring_view::npos ? std::wstring_view() : body.substr(end + 1);
    size_t eq = setting.find(L'=');
    if (eq == std::wstring_view::npos) continue;
    ApplySetting(Trim(setting.substr(0, eq)), Trim(setting.substr(eq + 1)), style);
  }
}

// Walks the text, handing plain stretches and mark bodies to the visitor in order.
template <typename OnText, typename OnMark>
void Scan(std::wstring_view text, OnText onText, OnMark onMark) {
  while (!text.empty()) {
    size_t open = text.find(kOpen);
    // The first opening pairs with the first close after it: in "[.]a[.]bold=true[/.]" the key is
    // "a[.]bold", which is unknown. A close with no opening before it remains text.
    size_t close = open == std::wstring_view::npos ? open : text.find(kClose, open + kOpen.size());
    if (close == std::wstring_view::npos) {
      onText(text);
      return;
    }
    if (open > 0) onText(text.substr(0, open));
    onMark(text.substr(open + kOpen.size(), close - open - kOpen.size()));
    text.remove_prefix(close + kClose.size());
  }
}

}  // namespace

std::vector<TextLine> ParseMarks(std::wstring_view text, TextStyle initial) {
  std::vector<TextLine> lines(1);
  TextStyle style = initial;
  auto append = [&](std::wstring_view piece) {
    if (piece.empty()) return;
    auto& runs = lines.back().runs;
    // Text in an unchanged style extends the last run, so a mark without effect does not split it:
    // "a[.]bold=false[/.]b" in the default style is one run, "ab".
    if (!runs.empty() && runs.back().style == style)
      runs.back().text.append(piece);
    else
      runs.push_back({std::wstring(piece), style});
  };
  auto onText = [&](std::wstring_view stretch) {
    while (!stretch.empty()) {
      size_t br = stretch.find_first_of(L"\r\n");
      append(stretch.substr(0, br));
      if (br == std::wstring_view::npos) return;
      size_t next = br + 1;
      if (stretch[br] == L'\r' && next < stretch.size() && stretch[next] == L'\n') ++next;
      // The new line is added even if nothing follows the break, so a trailing break leaves an
      // empty last line.
      lines.emplace_back();
      stretch.remove_prefix(next);
    }
  };
  Scan(text, onText, [&](std::wstring_view body) { ApplyMark(body, style); });
  return lines;
}

std::wstring StripMarks(std::wstring_view text) {
  std::wstring plain;
  Scan(text, [&](std::wstring_view stretch) { plain.append(stretch); }, [](std::wstring_view) {});
  return plain;
}

}  // namespace skivra
