/*
 * Joins folder and name with a backslash, touching the caller's string only on success.
 */
#include "engine/ModuleFile.h"

#include "engine/EngineRecords.h"

namespace engine {

bool ModuleFilePath(const wchar_t* folder, const wchar_t* name, std::wstring* out) {
  if (!folder || !name) return false;
  std::wstring path = folder;
  path += L'\\';
  path += name;
  // 259 characters pass; the 260th place is the NUL's.
  if (path.size() > static_cast<size_t>(kTextCapacity - 1)) return false;
  *out = std::move(path);
  return true;
}

}  // namespace engine
