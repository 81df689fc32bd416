/*
 * Converts registry sections to the bytes of a registry editor file and reads such a file back.
 * RegFileBytes picks a notation for each value through AppendValue: quoted text, dword or a list
 * of hex bytes. ParseRegFile checks the byte-order mark and lets Parser join folded lines and
 * rebuild the type and bytes of each value. Both sides work on raw value data, so strings that do
 * not fit the text form still keep their exact bytes.
 */
#include "suite/sorvane/backup/RegText.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

namespace sorvane::machine {
namespace {

constexpr wchar_t kHeader[] = L"Windows Registry Editor Version 5.00";
// The editor folds a hex line before it passes 80 columns; continuation lines start with two spaces.
constexpr size_t kLineWidth = 80;

// Backslashes and quotes get a backslash in front, so C:\a is written as "C:\\a". ParseQuoted
// undoes this.
std::wstring Quoted(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

// An empty name is the key's default value, written as an unquoted @.
std::wstring NameOf(const RegValueData& v) { return v.name.empty() ? L"@" : Quoted(v.name); }

// A string value is written as text only when the text gives back the same bytes: one terminating
// NUL, none inside, and no line break that would end the line.
bool AsText(const RegValueData& v, std::wstring* text) {
  // Other string types, an empty value and an odd number of bytes fall through to hex, where
  // nothing is lost.
  if (v.type != REG_SZ || v.data.size() < 2 || v.data.size() % 2) return false;
  std::wstring s(v.data.size() / 2, L'\0');
  std::memcpy(s.data(), v.data.data(), v.data.size());
  if (s.back() != L'\0') return false;
  s.pop_back();
  // The explicit length 3 makes the NUL part of the search set; without it the literal would end
  // at its first character.
  if (s.find_first_of(std::wstring(L"\0\r\n", 3)) != std::wstring::npos) return false;
  *text = s;
  return true;
}

// The type number is in hex too: a REG_MULTI_SZ value, type 7, starts with "hex(7):".
std::wstring HexPrefix(DWORD type) {
  if (type == REG_BINARY) return L"hex:";
  wchar_t prefix[24] = {};
  swprintf(prefix, 24, L"hex(%x):", static_cast<unsigned>(type));
  return prefix;
}

// Empty data writes just the prefix, which ParseHexBytes reads back as no bytes.
void AppendHexValue(const std::wstring& start, const std::string& bytes, std::wstring* out) {
  std::wstring line = start;
  for (size_t i = 0; i < bytes.size(); ++i) {
    wchar_t piece[4] = {};
    // The cast stops sign extension; a byte 0xFF would otherwise print as ffffffff and not fit in
    // piece.
    swprintf(piece, 4, L"%02x", static_cast<unsigned char>(bytes[i]));
    std::wstring next = piece;
    if (i + 1 < bytes.size()) next += L',';
    // The extra 1 leaves room for the backslash. A continuation line takes 25 bytes: 2 + 25 * 3 =
    // 77 characters, and one more byte would need 77 + 3 + 1 = 81. A long name can cause a fold
    // right after the prefix, which keeps "=hex" on the first line, where Parse looks for it.
    if (line.size() + next.size() + 1 > kLineWidth && line.size() > 2) {
      *out += line + L"\\\r\n";
      line = L"  ";
    }
    line += next;
  }
  *out += line + L"\r\n";
}

// A REG_DWORD whose data is not 4 bytes long goes out as hex(4), since the dword form could not
// show its real length.
void AppendValue(const RegValueData& v, std::wstring* out) {
  std::wstring start = NameOf(v) + L"=", text;
  if (AsText(v, &text)) {
    *out += start + Quoted(text) + L"\r\n";
  } else if (v.type == REG_DWORD && v.data.size() == 4) {
    DWORD d = 0;
    std::memcpy(&d, v.data.data(), 4);
    wchar_t number[16] = {};
    swprintf(number, 16, L"%08lx", static_cast<unsigned long>(d));
    *out += start + L"dword:" + number + L"\r\n";
  } else {
    AppendHexValue(start + HexPrefix(v.type), v.data, out);
  }
}

// Reading -------------------------------------------------------------------------------------------

class Parser {
 public:
  // Keeps a reference to the text and a pointer for the message, so both must outlive the parser.
  Parser(const std::wstring& text, std::wstring* problem) : text_(text), problem_(problem) {}

  // Appends to sections while reading, so after a failure they hold what came before the bad line.
  bool Parse(std::vector<RegSection>* sections) {
    std::vector<std::wstring> lines = Lines();
    size_t i = 0;
    while (i < lines.size() && lines[i].empty()) ++i;
    if (i == lines.size() || lines[i] != kHeader) return Fail(L"文件头不对");
    for (++i; i < lines.size(); ++i) {
      std::wstring line = lines[i];
      if (line.empty() || line[0] == L';') continue;
      // A folded hex line goes on in the next line, after its indentation.
      while (!line.empty() && line.back() == L'\\' && line.find(L"=hex") != std::wstring::npos && i + 1 < lines.size()) {
        line.pop_back();
        const std::wstring& next = lines[++i];
        line += next.substr(next.find_first_not_of(L" \t") == std::wstring::npos ? next.size()
                                                                                 : next.find_first_not_of(L" \t"));
      }
      if (line[0] == L'[') {
        // The last character must be the closing bracket, so a bracket inside the path is kept. A
        // minus after the opening bracket is the editor's notation for deleting a key and is
        // refused.
        if (line.back() != L']' || line.size() < 3 || line[1] == L'-') return Fail(L"无法读取的键：" + line);
        sections->push_back({line.substr(1, line.size() - 2), {}});
        continue;
      }
      // Values belong to the latest key line, so one must have been read before them.
      if (sections->empty()) return Fail(L"值不在任何键下：" + line);
      RegValueData value;
      if (!ParseValue(line, &value)) return Fail(L"无法读取的值：" + line);
      sections->back().values.push_back(std::move(value));
    }
    return true;
  }

 private:
  // Lines may end in CR LF or LF alone, and a last line without an ending still counts.
  std::vector<std::wstring> Lines() const {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text_.size()) {
      size_t end = text_.find(L'\n', start);
      if (end == std::wstring::npos) end = text_.size();
      std::wstring line = text_.substr(start, end - start);
      if (!line.empty() && line.back() == L'\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
    return lines;
  }

  bool Fail(const std::wstring& what) {
    *problem_ = what;
    return false;
  }

  // at must point to the opening quote and is moved past the closing one. The caller can then
  // check what follows.
  static bool ParseQuoted(const std::wstring& line, size_t* at, std::wstring* out) {
    if (*at >= line.size() || line[*at] != L'"') return false;
    for (size_t i = *at + 1; i < line.size(); ++i) {
      wchar_t c = line[i];
      if (c == L'"') {
        *at = i + 1;
        return true;
      }
      if (c == L'\\') {
        // A backslash may be followed only by a backslash or a quote, and not by the end of the
        // line.
        if (++i == line.size() || (line[i] != L'\\' && line[i] != L'"')) return false;
        c = line[i];
      }
      *out += c;
    }
    return false;
  }

  static bool ParseHexBytes(const std::wstring& text, std::string* out) {
    size_t i = 0;
    while (i < text.size()) {
      if (i + 2 > text.size() || !std::iswxdigit(text[i]) || !std::iswxdigit(text[i + 1])) return false;
      out->push_back(static_cast<char>(std::wcstoul(text.substr(i, 2).c_str(), nullptr, 16)));
      i += 2;
      if (i == text.size()) break;
      // A comma must have another byte after it: "01,02" passes, "01," fails.
      if (text[i] != L',' || i + 1 == text.size()) return false;
      ++i;
    }
    return true;
  }

  // The line must not be empty; Parse skips blank lines before it gets here.
  static bool ParseValue(const std::wstring& line, RegValueData* value) {
    size_t at = 0;
    if (line[0] == L'@') {
      at = 1;
    } else if (!ParseQuoted(line, &at, &value->name)) {
      return false;
    }
    if (at >= line.size() || line[at] != L'=') return false;
    std::wstring data = line.substr(at + 1);
    if (!data.empty() && data[0] == L'"') {
      size_t end = 0;
      std::wstring text;
      // Nothing may follow the closing quote.
      if (!ParseQuoted(data, &end, &text) || end != data.size()) return false;
      // Puts back the NUL that AsText took off, so "ab" becomes 6 bytes of data.
      text += L'\0';
      value->type = REG_SZ;
      value->data.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
      return true;
    }
    if (data.rfind(L"dword:", 0) == 0) {
      std::wstring digits = data.substr(6);
      if (digits.size() != 8 || digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos)
        return false;
      DWORD d = std::wcstoul(digits.c_str(), nullptr, 16);
      value->type = REG_DWORD;
      value->data.assign(reinterpret_cast<const char*>(&d), 4);
      return true;
    }
    if (data.rfind(L"hex:", 0) == 0) {
      value->type = REG_BINARY;
      return ParseHexBytes(data.substr(4), &value->data);
    }
    if (data.rfind(L"hex(", 0) == 0) {
      size_t close = data.find(L"):");
      // In "hex(7):" the close is at index 5, so the digits are "7" and the bytes start at index
      // 7. A missing close leaves digits empty, and the check below fails.
      std::wstring digits = data.substr(4, close == std::wstring::npos ? 0 : close - 4);
      if (digits.empty() || digits.size() > 8 || digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos)
        return false;
      value->type = std::wcstoul(digits.c_str(), nullptr, 16);
      return ParseHexBytes(data.substr(close + 2), &value->data);
    }
    return false;
  }

  const std::wstring& text_;
  std::wstring* problem_;
};

}  // namespace

std::string RegFileBytes(const std::vector<RegSection>& sections) {
  // The mark U+FEFF is stored as the bytes FF FE, which ParseRegFile requires at the start.
  std::wstring text = std::wstring(L"\xFEFF") + kHeader + L"\r\n\r\n";
  for (const auto& section : sections) {
    text += L"[" + section.path + L"]\r\n";
    for (const auto& v : section.values) AppendValue(v, &text);
    text += L"\r\n";
  }
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

bool ParseRegFile(const std::string& bytes, std::vector<RegSection>* sections, std::wstring* problem) {
  // An odd size cannot be whole UTF-16 units. A file refused here leaves sections as they were,
  // since they are cleared later.
  if (bytes.size() < 2 || bytes.size() % 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xFE) {
    *problem = L"不是 UTF-16LE 的注册表文件";
    return false;
  }
  std::wstring text((bytes.size() - 2) / 2, L'\0');
  std::memcpy(text.data(), bytes.data() + 2, bytes.size() - 2);
  sections->clear();
  return Parser(text, problem).Parse(sections);
}

}  // namespace sorvane::machine
