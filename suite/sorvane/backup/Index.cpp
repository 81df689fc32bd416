/*
 * Turns a BackupIndex into checksummed UTF-8 text and back. IndexBytes writes the header, the five
 * descriptive fields and one line per item, then appends the CRC-32 of those bytes. ParseIndex
 * goes the other way: it checks header, ending and checksum before it reads a line, and hands each
 * line to ParseLine. Writer and reader must agree on field order, number format and escaping, so a
 * change to one side needs the same change on the other.
 */
#include "suite/sorvane/backup/Index.h"

#include <cwchar>

#include "suite/common/StandIn.h"

namespace sorvane::machine {
namespace {

constexpr char kHeader[] = "SorvaneBackup 1";
constexpr char kChecksum[] = "checksum=";

// Escaping the percent sign itself keeps decoding unambiguous: "a|b%" becomes "a%7Cb%25".
std::wstring Escape(const std::wstring& field) {
  std::wstring out;
  for (wchar_t c : field) {
    switch (c) {
      case L'%': out += L"%25"; break;
      case L'|': out += L"%7C"; break;
      case L'\r': out += L"%0D"; break;
      case L'\n': out += L"%0A"; break;
      default: out += c;
    }
  }
  return out;
}

// Accepts just the four codes Escape writes, in upper case, so "%7c" fails. On failure out holds
// the part decoded so far.
bool Unescape(const std::wstring& field, std::wstring* out) {
  out->clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != L'%') {
      *out += field[i];
      continue;
    }
    // Two characters must follow the percent sign. "%25" passes with i = 0 and size 3; "%2" fails
    // with size 2.
    if (i + 2 >= field.size()) return false;
    std::wstring code = field.substr(i + 1, 2);
    if (code == L"25") *out += L'%';
    else if (code == L"7C") *out += L'|';
    else if (code == L"0D") *out += L'\r';
    else if (code == L"0A") *out += L'\n';
    else return false;
    i += 2;
  }
  return true;
}

// Pads with zeros to the given width, in lower case, which is the form ParseHex accepts.
std::wstring Hex(uint64_t n, int digits) {
  wchar_t text[24] = {};
  swprintf(text, 24, L"%0*llx", digits, static_cast<unsigned long long>(n));
  return text;
}

// Sixteen hex digits fill exactly 64 bits, so the conversion cannot overflow.
bool ParseHex(const std::wstring& text, uint64_t* n) {
  if (text.empty() || text.size() > 16 || text.find_first_not_of(L"0123456789abcdef") != std::wstring::npos)
    return false;
  *n = std::wcstoull(text.c_str(), nullptr, 16);
  return true;
}

// Nineteen digits are the limit because the largest such number, 9999999999999999999, still fits
// in 64 bits, while some of twenty digits do not.
bool ParseDecimal(const std::wstring& text, uint64_t* n) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
  *n = std::wcstoull(text.c_str(), nullptr, 10);
  return true;
}

// The high half goes in front: high 0x01DA0000 and low 1 give "01da000000000001". ParseTime splits
// it again.
std::wstring Time(const FILETIME& t) {
  return Hex((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime, 16);
}

bool ParseTime(const std::wstring& text, FILETIME* t) {
  uint64_t n = 0;
  if (!ParseHex(text, &n)) return false;
  t->dwLowDateTime = static_cast<DWORD>(n);
  t->dwHighDateTime = static_cast<DWORD>(n >> 32);
  return true;
}

bool ParseView(const std::wstring& text, REGSAM* view) {
  if (text == L"0") *view = 0;
  else if (text == L"32") *view = KEY_WOW64_32KEY;
  else if (text == L"64") *view = KEY_WOW64_64KEY;
  else return false;
  return true;
}

std::wstring Join(std::initializer_list<std::wstring> fields) {
  std::wstring out;
  for (const auto& f : fields) {
    // The address comparison finds the first element, which gets no separator before it.
    if (&f != fields.begin()) out += L'|';
    out += Escape(f);
  }
  return out;
}

// Cuts at the bars first and unescapes afterwards, so an escaped bar stays inside its field:
// "0|a%7Cb" gives "0" and "a|b". Empty text counts as one empty field, and a number of fields
// other than count fails.
bool Split(const std::wstring& text, size_t count, std::vector<std::wstring>* fields) {
  fields->clear();
  size_t at = 0;
  for (;;) {
    size_t bar = text.find(L'|', at);
    std::wstring field;
    if (!Unescape(text.substr(at, bar == std::wstring::npos ? std::wstring::npos : bar - at), &field)) return false;
    fields->push_back(std::move(field));
    if (bar == std::wstring::npos) break;
    at = bar + 1;
  }
  return fields->size() == count;
}

// Adds one line to the index. The five descriptive fields are stored still escaped and ParseIndex
// decodes them at the end, while Split decodes the fields of the other lines. An unknown name
// fails the whole index.
bool ParseLine(const std::wstring& name, const std::wstring& value, BackupIndex* index) {
  std::vector<std::wstring> f;
  if (name == L"id") index->id = value;
  else if (name == L"time") index->time = value;
  else if (name == L"plugin") index->plugin = value;
  else if (name == L"title") index->title = value;
  else if (name == L"type") index->typeName = value;
  else if (name == L"regfile") {
    IndexRegFile r;
    uint64_t crc = 0;
    if (!Split(value, 4, &f) || !ParseView(f[0], &r.view) || f[1].empty() || !ParseDecimal(f[2], &r.size) ||
        !ParseHex(f[3], &crc))
      return false;
    r.name = f[1];
    r.crc = static_cast<uint32_t>(crc);
    index->regFiles.push_back(r);
  } else if (name == L"key" || name == L"value") {
    IndexRegItem item;
    item.wholeKey = name == L"key";
    if (!Split(value, item.wholeKey ? 2 : 3, &f) || !ParseView(f[0], &item.view) || f[1].empty()) return false;
    item.keyPath = f[1];
    // The value name may be empty, which stands for the key's default value; the key path may not.
    if (!item.wholeKey) item.valueName = f[2];
    index->registry.push_back(item);
  } else if (name == L"file") {
    IndexFile file;
    uint64_t attributes = 0, crc = 0;
    // The order is view flag, attributes, created, accessed, written, size, checksum, stored copy,
    // original path, as IndexBytes writes it.
    if (!Split(value, 9, &f) || (f[0] != L"0" && f[0] != L"1") || !ParseHex(f[1], &attributes) ||
        !ParseTime(f[2], &file.created) || !ParseTime(f[3], &file.accessed) || !ParseTime(f[4], &file.written) ||
        !ParseDecimal(f[5], &file.size) || !ParseHex(f[6], &crc) || f[7].empty() || f[8].empty())
      return false;
    file.x64 = f[0] == L"1";
    file.attributes = static_cast<DWORD>(attributes);
    file.crc = static_cast<uint32_t>(crc);
    file.stored = f[7];
    file.path = f[8];
    index->files.push_back(file);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The standard reflected CRC-32: "123456789" gives cbf43926 and empty input gives 0.
uint32_t Crc32(const std::string& bytes) {
  static uint32_t table[256];
  // A function-local static is initialised once, even when several threads make the first call
  // together, so the table is complete before it is used.
  static bool ready = [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    return true;
  }();
  (void)ready;
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::wstring ViewName(REGSAM view) {
  // The 64-bit flag wins if both are set.
  if (view & KEY_WOW64_64KEY) return L"64";
  if (view & KEY_WOW64_32KEY) return L"32";
  return L"0";
}

std::string IndexBytes(const BackupIndex& index) {
  // This must stay the same text as kHeader, or ParseIndex rejects what is written here.
  std::wstring text = L"SorvaneBackup 1\r\n";
  auto line = [&](const wchar_t* name, const std::wstring& value) { text += name + (L"=" + value) + L"\r\n"; };
  line(L"id", Escape(index.id));
  line(L"time", Escape(index.time));
  line(L"plugin", Escape(index.plugin));
  line(L"title", Escape(index.title));
  line(L"type", Escape(index.typeName));
  for (const auto& r : index.regFiles)
    line(L"regfile", Join({ViewName(r.view), r.name, std::to_wstring(r.size), Hex(r.crc, 8)}));
  for (const auto& item : index.registry) {
    if (item.wholeKey) line(L"key", Join({ViewName(item.view), item.keyPath}));
    else line(L"value", Join({ViewName(item.view), item.keyPath, item.valueName}));
  }
  for (const auto& f : index.files)
    line(L"file", Join({f.x64 ? L"1" : L"0", Hex(f.attributes, 8), Time(f.created), Time(f.accessed), Time(f.written),
                        std::to_wstring(f.size), Hex(f.crc, 8), f.stored, f.path}));
  // The checksum covers the encoded bytes up to, but not including, the checksum line.
  std::string bytes = standin::ToUtf8(text);
  return bytes + kChecksum + standin::ToUtf8(Hex(Crc32(bytes), 8)) + "\r\n";
}

bool ParseIndex(const std::string& bytes, BackupIndex* index, std::wstring* problem) {
  if (bytes.rfind(std::string(kHeader) + "\r\n", 0) != 0) {
    *problem = L"索引不是本引擎的备份索引";
    return false;
  }
  // The search runs from the end, so a title that contains "checksum=" does not hide the real
  // line. The match must also start a line.
  size_t last = bytes.rfind(kChecksum);
  if (last == std::string::npos || bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0 ||
      (last > 0 && bytes[last - 1] != '\n')) {
    *problem = L"索引不完整";
    return false;
  }
  // The prefix is 9 characters long, and the final CR LF is left out. The stated sum is compared
  // as text, so it must have the eight lower-case digits Hex writes.
  std::string stated = bytes.substr(last + sizeof kChecksum - 1, bytes.size() - 2 - (last + sizeof kChecksum - 1));
  std::string body = bytes.substr(0, last);
  if (standin::ToUtf8(Hex(Crc32(body), 8)) != stated) {
    *problem = L"索引的校验和不符";
    return false;
  }
  // Lines are collected in a local index, so the caller's index is unchanged when a later line
  // fails.
  BackupIndex parsed;
  // sizeof kHeader is 16 with its NUL, so adding 1 gives 17: the 15 characters of the header and
  // its CR LF.
  std::wstring text = standin::FromUtf8(body.substr(sizeof kHeader + 1));
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(L"\r\n", at);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(at, end - at);
    at = end + 2;
    // The first equals sign ends the name; later ones belong to the value.
    size_t eq = line.find(L'=');
    if (eq == std::wstring::npos || !ParseLine(line.substr(0, eq), line.substr(eq + 1), &parsed)) {
      *problem = L"索引中有无法读取的一行：" + line;
      return false;
    }
  }
  for (std::wstring* field : {&parsed.id, &parsed.time, &parsed.plugin, &parsed.title, &parsed.typeName}) {
    std::wstring plain;
    if (!Unescape(*field, &plain)) {
      *problem = L"索引中有无法读取的字段";
      return false;
    }
    *field = plain;
  }
  *index = std::move(parsed);
  return true;
}

}  // namespace sorvane::machine
