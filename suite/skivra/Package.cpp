/*
 * Answers whether a file is in the package, how large it is, and what it contains. Both public
 * methods go through FindPacked, which loads and parses the whole package and compares full paths.
 * Nothing is kept between calls, so ReadPacked checks the size again and does not rely on an
 * earlier GetPackedSize.
 */
#include "suite/skivra/Package.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "suite/skivra/KitPaths.h"
#include "suite/skivra/Owners.h"
#include "suite/skivra/PackFormat.h"

namespace skivra {
namespace {

constexpr DWORD kMaxPackBytes = 64u << 20;

std::wstring PackagePath() {
  wchar_t configured[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"SKIVRA_PACKAGE", configured, static_cast<DWORD>(std::size(configured)));
  // The result is 0 for an unset variable, and the needed length if the value does not fit; in
  // both cases the default path is used.
  if (n > 0 && n < std::size(configured)) return configured;
  return KitFolder() + L"\\Skivra.pak";
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::wstring& path) {
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxPackBytes) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  // An empty file gives an empty vector without a read; a short read counts as failure.
  if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                         read != bytes.size()))
    return std::nullopt;
  return bytes;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// The packaged copy of a file: the package's bytes and where in them the file is.
struct PackedFile {
  std::vector<uint8_t> bytes;
  PackRecord record;
};

std::optional<PackedFile> FindPacked(const wchar_t* path) {
  if (!path || !*path) return std::nullopt;
  std::wstring package = PackagePath();
  std::wstring folder = package.substr(0, package.find_last_of(L"\\/"));
  auto bytes = ReadWholeFile(package);
  if (!bytes) return std::nullopt;
  auto records = ParsePack(*bytes);
  if (!records) return std::nullopt;
  // Both sides are resolved against the package's folder, so a relative and an absolute spelling
  // of one file can match.
  std::wstring wanted = FullPath(folder, path);
  for (PackRecord& r : *records) {
    // The first match wins. Moving the bytes keeps the record usable, because it holds an offset
    // and not a pointer.
    if (SamePath(FullPath(folder, r.path), wanted)) return PackedFile{std::move(*bytes), std::move(r)};
  }
  return std::nullopt;
}

}  // namespace

int KitPackage::GetPackedSize(int /*zero*/, const wchar_t* path) {
  auto found = FindPacked(path);
  // 0 stands for a missing file and for an empty one; ReadPacked tells them apart, returning 1 for
  // the empty one.
  return found ? static_cast<int>(found->record.size) : 0;
}

int KitPackage::ReadPacked(int /*zero*/, const wchar_t* path, void* buffer, int size) {
  // Negative sizes must go before the unsigned comparison below, where -1 would count as
  // 4294967295.
  if (!buffer || size < 0) return 0;
  auto found = FindPacked(path);
  if (!found || found->record.size > static_cast<uint32_t>(size)) return 0;
  std::memcpy(buffer, found->bytes.data() + found->record.offset, found->record.size);
  return 1;
}

}  // namespace skivra
