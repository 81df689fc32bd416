#pragma once
// The kit's inline marks: "[.]key=value;key=value[/.]" changes the look of the text that follows it.
// Keys: "bold" (true/false) and "size" (points). Line breaks ("\r\n", "\n" or "\r") start new lines.
#include <string>
#include <string_view>
#include <vector>

namespace skivra {

struct TextStyle {
  bool bold = false;
  int points = 9;
  bool operator==(const TextStyle&) const = default;
};

struct TextRun {
  std::wstring text;
  TextStyle style;
};

// One line of the text as written (before any wrapping); an empty line has no runs.
struct TextLine {
  std::vector<TextRun> runs;
};

// Splits marked text into lines of runs. A "[.]" without its closing "[/.]" is ordinary text; unknown
// keys and values that do not parse leave the style unchanged.
std::vector<TextLine> ParseMarks(std::wstring_view text, TextStyle initial = {});

// The text without its marks, every other character (line breaks included) kept as written.
std::wstring StripMarks(std::wstring_view text);

}  // namespace skivra
