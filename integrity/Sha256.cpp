/*
 * Computes SHA-256 digests through a CNG hash object that lives for one digest. File contents pass
 * through it in 64 KiB chunks, so memory use does not grow with the file, while a buffer is added
 * in one call.
 */
#include "integrity/Sha256.h"

#include <bcrypt.h>

#include <vector>

namespace integrity {
namespace {

constexpr DWORD kChunk = 64 * 1024;

// The algorithm handle and the hash object of one digest.
class HashContext {
 public:
  // A failed step leaves its handle null, so ok() covers both steps and the destructor releases
  // just what was obtained. Add and Finish need ok() to be true.
  HashContext() {
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      algorithm_ = nullptr;
      return;
    }
    if (!BCRYPT_SUCCESS(::BCryptCreateHash(algorithm_, &hash_, nullptr, 0, nullptr, 0, 0))) hash_ = nullptr;
  }
  ~HashContext() {
    // The hash goes before the provider it was created from.
    if (hash_) ::BCryptDestroyHash(hash_);
    if (algorithm_) ::BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  HashContext(const HashContext&) = delete;
  HashContext& operator=(const HashContext&) = delete;

  bool ok() const { return hash_ != nullptr; }
  bool Add(const void* data, ULONG size) {
    return BCRYPT_SUCCESS(::BCryptHashData(hash_, static_cast<PUCHAR>(const_cast<void*>(data)), size, 0));
  }
  bool Finish(Digest* out) { return BCRYPT_SUCCESS(::BCryptFinishHash(hash_, out->data(), static_cast<ULONG>(out->size()), 0)); }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_HASH_HANDLE hash_ = nullptr;
};

}  // namespace

bool Sha256OfFile(HANDLE file, Digest* out) {
  HashContext context;
  if (!context.ok()) return false;
  std::vector<unsigned char> buffer(kChunk);
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file, buffer.data(), kChunk, &read, nullptr)) return false;
    // A successful read of zero bytes marks the end, so an empty file gets the digest of no data.
    if (read == 0) break;
    if (!context.Add(buffer.data(), read)) return false;
  }
  return context.Finish(out);
}

bool Sha256OfBytes(const void* data, size_t size, Digest* out) {
  HashContext context;
  return context.ok() && context.Add(data, static_cast<ULONG>(size)) && context.Finish(out);
}

}  // namespace integrity
