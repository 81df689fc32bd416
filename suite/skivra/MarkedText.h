#pragma once
// Lays out and draws marked text (see Marks.h): runs of the kit's face in their own weight and size,
// baseline-aligned on each line, long lines wrapped at the available width.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "suite/skivra/Marks.h"
#include "suite/skivra/Owners.h"

namespace skivra {

class MarkedText {
 public:
  explicit MarkedText(std::vector<TextLine> lines = {});
  static MarkedText FromMarkup(std::wstring_view markup) { return MarkedText(ParseMarks(markup)); }
  static MarkedText FromPlain(std::wstring_view text);

  const std::vector<TextLine>& lines() const { return lines_; }

  // Lays the text out for the device (fonts follow its resolution) and returns the size it takes.
  // maxWidth <= 0: lines are not wrapped.
  SIZE Layout(HDC dc, int maxWidth);
  // Draws the last layout from the rectangle's top-left, clipped to it, with a transparent background
  // and the device context's text colour.
  void Draw(HDC dc, const RECT& rect);
  // The texts of the last layout, one per line and run, in order.
  std::vector<std::wstring> LaidOutTexts() const;

 private:
  struct Piece {
    std::wstring text;
    HFONT font;
    int x;
    int y;
  };

  HFONT FontFor(HDC dc, const TextStyle& style);

  std::vector<TextLine> lines_;
  std::map<std::pair<bool, int>, FontOwner> fonts_;
  std::vector<Piece> pieces_;
};

}  // namespace skivra
