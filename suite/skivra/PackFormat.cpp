/*
 * Reads and writes the package layout. ParsePack moves a bounds-checked Reader through the bytes
 * and gives up on the whole package at the first field that does not fit; BuildPack writes the
 * same fields in the same order. Records hold offsets and not data, so the caller must keep the
 * bytes to use them.
 */
#include "suite/skivra/PackFormat.h"

#include <cstring>

namespace skivra {
namespace {

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Take(size_t count, const uint8_t** out) {
    // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + count could.
    if (bytes_.size() - pos_ < count) return false;
    *out = bytes_.data() + pos_;
    pos_ += count;
    return true;
  }
  // Lowest byte first: 01 02 00 00 reads as 1 + 2 * 256 = 513.
  bool U32(uint32_t* out) {
    const uint8_t* p = nullptr;
    if (!Take(4, &p)) return false;
    *out = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return true;
  }
  size_t pos() const { return pos_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::optional<std::vector<PackRecord>> ParsePack(const std::vector<uint8_t>& bytes) {
  Reader in(bytes);
  const uint8_t* magic = nullptr;
  uint32_t version = 0, count = 0;
  if (!in.Take(4, &magic) || std::memcmp(magic, kPackMagic, 4) != 0) return std::nullopt;
  if (!in.U32(&version) || version != kPackVersion) return std::nullopt;
  if (!in.U32(&count) || count > kMaxPackRecords) return std::nullopt;
  std::vector<PackRecord> records;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t chars = 0, size = 0;
    const uint8_t* text = nullptr;
    const uint8_t* data = nullptr;
    // The order matters: the length is checked before it is doubled, so chars * 2 is at most 2048.
    if (!in.U32(&chars) || chars == 0 || chars > kMaxPackPath || !in.Take(chars * 2u, &text)) return std::nullopt;
    std::wstring path(chars, L'\0');
    for (uint32_t c = 0; c < chars; ++c) path[c] = static_cast<wchar_t>(text[2 * c] | (text[2 * c + 1] << 8));
    // A null inside the path would end it early wherever it is used as a C string.
    if (path.find(L'\0') != std::wstring::npos) return std::nullopt;
    if (!in.U32(&size)) return std::nullopt;
    // Noted before Take moves the position past the data.
    size_t offset = in.pos();
    if (!in.Take(size, &data)) return std::nullopt;
    records.push_back({std::move(path), offset, size});
  }
  return records;
}

// The limits are the caller's to keep: ParsePack rejects an empty path, one above 1024 units or
// with a null in it, and more than 65536 records.
std::vector<uint8_t> BuildPack(const std::vector<PackSource>& files) {
  std::vector<uint8_t> out(kPackMagic, kPackMagic + 4);
  PutU32(out, kPackVersion);
  PutU32(out, static_cast<uint32_t>(files.size()));
  for (const PackSource& f : files) {
    PutU32(out, static_cast<uint32_t>(f.path.size()));
    for (wchar_t c : f.path) {
      out.push_back(static_cast<uint8_t>(c & 0xFF));
      out.push_back(static_cast<uint8_t>(c >> 8));
    }
    PutU32(out, static_cast<uint32_t>(f.data.size()));
    out.insert(out.end(), f.data.begin(), f.data.end());
  }
  return out;
}

}  // namespace skivra
