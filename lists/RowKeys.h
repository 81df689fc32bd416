#pragma once
// The two key counters that every list of the module shares: row keys run 2..60000 and wrap to 2,
// detail keys run 0x8001..0xFFFFFE and wrap to 0x8000. The two ranges overlap, so a list passes the
// keys it holds and a key in use (as a row or a detail key of that list) is skipped.
#include <functional>

namespace lists {

using KeyInUse = std::function<bool(int key)>;

int NewRowKey(const KeyInUse& inUse);
int NewDetailKey(const KeyInUse& inUse);

}  // namespace lists
