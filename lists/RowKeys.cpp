#include "lists/RowKeys.h"

namespace lists {
namespace {

constexpr int kRowKeyStart = 1;
constexpr int kRowKeyLast = 60000;
constexpr int kRowKeyWrap = 2;
constexpr int kDetailKeyStart = 0x8000;
constexpr int kDetailKeyEnd = 0xFFFFFF;

// Module-wide and unsynchronised: every list lives on the UI thread.
int g_rowCounter = kRowKeyStart;
int g_detailCounter = kDetailKeyStart;

int NextRowKey() {
  g_rowCounter = g_rowCounter < kRowKeyLast ? g_rowCounter + 1 : kRowKeyWrap;
  return g_rowCounter;
}

int NextDetailKey() {
  ++g_detailCounter;
  if (g_detailCounter >= kDetailKeyEnd) g_detailCounter = kDetailKeyStart;
  return g_detailCounter;
}

// Draws keys until one is free; gives up after a full turn of the counter (then every key is in
// use and the last one drawn is returned).
int FreeKey(int (*next)(), int turn, const KeyInUse& inUse) {
  int key = next();
  for (int tries = 1; inUse && inUse(key) && tries < turn; ++tries) key = next();
  return key;
}

}  // namespace

int NewRowKey(const KeyInUse& inUse) { return FreeKey(&NextRowKey, kRowKeyLast, inUse); }

int NewDetailKey(const KeyInUse& inUse) { return FreeKey(&NextDetailKey, kDetailKeyEnd - kDetailKeyStart, inUse); }

}  // namespace lists
