#pragma once
// SHA-256 through the platform's crypto API.
#include <windows.h>

#include <array>
#include <cstdint>

namespace integrity {

using Digest = std::array<std::uint8_t, 32>;

// The digest of everything from the file's current position to its end; false on a read or
// crypto failure.
bool Sha256OfFile(HANDLE file, Digest* out);
// The digest of a buffer.
bool Sha256OfBytes(const void* data, size_t size, Digest* out);

}  // namespace integrity
