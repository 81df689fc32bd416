#pragma once
// The kit's package of files that the suite ships packed ("Skivra.pak" beside Skivra.dll).
//
// Layout, all numbers little-endian 32-bit:
//   "SKPK"  version (1)  record count
//   per record: path length in UTF-16 code units, the path (UTF-16LE, no terminator),
//               data size in bytes, the data.
// A record's path is relative to the folder that holds the package (or absolute); "/" and "\" are the
// same separator and case does not matter.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skivra {

inline constexpr char kPackMagic[4] = {'S', 'K', 'P', 'K'};
inline constexpr uint32_t kPackVersion = 1;
inline constexpr uint32_t kMaxPackPath = 1024;
inline constexpr uint32_t kMaxPackRecords = 65536;

struct PackRecord {
  std::wstring path;
  size_t offset;  // of the data within the package bytes
  uint32_t size;
};

// The records of a package, or nothing when the bytes are not a well-formed package.
std::optional<std::vector<PackRecord>> ParsePack(const std::vector<uint8_t>& bytes);

struct PackSource {
  std::wstring path;
  std::string data;
};
std::vector<uint8_t> BuildPack(const std::vector<PackSource>& files);

}  // namespace skivra
