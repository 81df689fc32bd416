/*
 * Turns lines of styled runs into positioned pieces of text and paints them. Layout measures each
 * run on a device context, wraps it, and fills pieces_ with text, font and offset; Draw and
 * LaidOutTexts only read that list, so they show nothing until Layout has run. Pieces borrow their
 * font handles from fonts_, which owns them for the life of the object.
 */
#include "suite/skivra/MarkedText.h"

#include <algorithm>
#include <climits>

#include "suite/skivra/KitFont.h"

namespace skivra {
namespace {

struct Metrics {
  int ascent = 0;
  int descent = 0;
};

Metrics MetricsOf(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  return {static_cast<int>(tm.tmAscent), static_cast<int>(tm.tmDescent)};
}

}  // namespace

MarkedText::MarkedText(std::vector<TextLine> lines) : lines_(std::move(lines)) {}

MarkedText MarkedText::FromPlain(std::wstring_view text) {
  // Plain text has no marks, but its "[." must not start one: give every line one run as written.
  std::vector<TextLine> lines(1);
  while (true) {
    size_t br = text.find_first_of(L"\r\n");
    std::wstring_view line = text.substr(0, br);
    if (!line.empty()) lines.back().runs.push_back({std::wstring(line), TextStyle{}});
    if (br == std::wstring_view::npos) break;
    size_t next = br + 1;
    // "\r\n" counts as one break: "a\r\nb" gives two lines, and "a\n" gives a second line without
    // runs.
    if (text[br] == L'\r' && next < text.size() && text[next] == L'\n') ++next;
    text.remove_prefix(next);
    lines.emplace_back();
  }
  return MarkedText(std::move(lines));
}

HFONT MarkedText::FontFor(HDC dc, const TextStyle& style) {
  // The first use of a weight and size adds an empty owner, which is then filled; later uses get
  // the same handle. Callers must not delete it.
  FontOwner& font = fonts_[{style.bold, style.points}];
  if (!font) font.reset(CreateKitFont(PointsToPixels(dc, style.points), style.bold));
  return font.get();
}

SIZE MarkedText::Layout(HDC dc, int maxWidth) {
  pieces_.clear();
  struct Pending {
    Piece piece;
    Metrics metrics;
  };
  std::vector<Pending> line;
  int top = 0;
  int width = 0;
  int x = 0;

  // Heights are known only once the line is complete, so y is set here. Ascents 12 and 20 with
  // descents 3 and 5 at top 0 give y 8 and 0, one shared baseline, and a line height of 25.
  auto endLine = [&] {
    Metrics m{};
    // An empty line has no piece to take a height from, so the default style supplies it.
    if (line.empty()) {
      SelectObjectScope font(dc, FontFor(dc, TextStyle{}));
      m = MetricsOf(dc);
    }
    for (const auto& p : line) {
      m.ascent = std::max(m.ascent, p.metrics.ascent);
      m.descent = std::max(m.descent, p.metrics.descent);
    }
    for (auto& p : line) {
      p.piece.y = top + m.ascent - p.metrics.ascent;
      pieces_.push_back(std::move(p.piece));
    }
    line.clear();
    top += m.ascent + m.descent;
    width = std::max(width, x);
    x = 0;
  };

  for (const TextLine& written : lines_) {
    for (const TextRun& run : written.runs) {
      HFONT font = FontFor(dc, run.style);
      SelectObjectScope selected(dc, font);
      Metrics metrics = MetricsOf(dc);
      std::wstring_view rest = run.text;
      while (!rest.empty()) {
        int available = maxWidth > 0 ? std::max(maxWidth - x, 0) : INT_MAX;
        int fit = 0;
        SIZE size{};
        GetTextExtentExPointW(dc, rest.data(), static_cast<int>(rest.size()), available, &fit, nullptr, &size);
        if (maxWidth <= 0 || fit >= static_cast<int>(rest.size())) {
          line.push_back({{std::wstring(rest), font, x, 0}, metrics});
          x += size.cx;
          break;
        }
        if (fit == 0) {
          // Retry on a fresh line with the full width. At x == 0 that would repeat for ever, hence
          // the forced character below.
          if (x > 0) {
            endLine();
            continue;
          }
          fit = 1;  // a single character wider than the whole width still has to go somewhere
        }
        // Break after the last word that fits, so that no word is split across lines; a text without
        // spaces (Chinese) breaks at any character.
        const size_t space = rest.substr(0, static_cast<size_t>(fit) + 1).find_last_of(L' ');
        // The search covers one character past the fit, so a word ending exactly at the limit
        // stays: "ab cd ef" with fit 5 keeps "ab cd", with fit 4 only "ab". A space at index 0 is
        // ignored, as it would leave nothing to place.
        if (space != std::wstring_view::npos && space > 0) fit = static_cast<int>(space);
        // The earlier size covers the whole rest, so the shortened part is measured again.
        GetTextExtentPoint32W(dc, rest.data(), fit, &size);
        line.push_back({{std::wstring(rest.substr(0, fit)), font, x, 0}, metrics});
        x += size.cx;
        endLine();
        rest.remove_prefix(fit);
        while (!rest.empty() && rest.front() == L' ') rest.remove_prefix(1);  // the break itself
      }
    }
    endLine();
  }
  return {width, top};
}

std::vector<std::wstring> MarkedText::LaidOutTexts() const {
  std::vector<std::wstring> texts;
  for (const Piece& p : pieces_) texts.push_back(p.text);
  return texts;
}

void MarkedText::Draw(HDC dc, const RECT& rect) {
  SavedDcState saved(dc);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  for (const Piece& p : pieces_) {
    SelectObject(dc, p.font);
    ExtTextOutW(dc, rect.left + p.x, rect.top + p.y, ETO_CLIPPED, &rect, p.text.c_str(),
                static_cast<UINT>(p.text.size()), nullptr);
  }
}

}  // namespace skivra
