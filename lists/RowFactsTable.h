#pragma once
// What the grouped list reads of every row when it looks for a new row's place, kept in row order
// beside the list-view rows. A flat array of them had every insertion shift all the facts behind
// the new row, which made a row cost more the longer the list grew (about 2 us a row at 50,000
// rows, as much as the list view's own growth). The rows are kept in chunks of at most
// kChunkLimit instead: an insertion shifts the rest of one chunk, finding a row's chunk costs one
// step per chunk, and the walks pass over whole chunks that cannot hold what they look for: one
// whose largest key is below the one looked for, or one without the company looked for. (A
// company's rows gather where its first row went, anywhere in the group, and the walk to them
// went over thousands of rows at 50,000.)
#include <cstddef>
#include <vector>

namespace lists {

struct RowFacts {
  float sortKey;  // NaN for a row without record: it compares with nothing
  int nameId;
  unsigned char flags;
};

class RowFactsTable {
 public:
  size_t size() const { return size_; }
  void Assign(const std::vector<RowFacts>& rows);
  // `row` at most size().
  void Insert(size_t row, const RowFacts& facts);
  void Erase(size_t row);
  void Set(size_t row, const RowFacts& facts);
  const RowFacts& At(size_t row) const;

  // The first row in [begin, end) whose sort key is not below `key`, else `end`.
  size_t FirstKeyNotBelow(size_t begin, size_t end, float key) const;
  // The first row in [begin, end) with the name `nameId`, else `end`.
  size_t FirstName(size_t begin, size_t end, int nameId) const;
  // The first row in [begin, end) whose facts satisfy `test`, else `end`.
  template <typename Test>
  size_t FindIf(size_t begin, size_t end, Test test) const {
    return Find(begin, end, [](const Chunk&) { return true; }, test);
  }

  static constexpr size_t kChunkLimit = 512;

 private:
  static constexpr unsigned kNameBits = 256;
  // What a chunk's rows may hold. Both may say more than the rows now hold (a row deleted or
  // changed leaves them as they were until the chunk is summarised again), never less.
  struct Chunk {
    std::vector<RowFacts> rows;
    float maxKey;  // at least the largest key of the chunk's rows; -infinity when none has one
    unsigned names[kNameBits / 32];  // bit (name id mod kNameBits) set for every name of the rows
  };
  struct Place {
    size_t chunk;
    size_t offset;
  };
  // The chunk of `row` and its offset there; {chunks, 0} at the end.
  Place Locate(size_t row) const;
  static Chunk MakeChunk(std::vector<RowFacts> rows);
  // Makes the chunk's summary exact again.
  static void Summarise(Chunk& chunk);
  static void Note(Chunk& chunk, const RowFacts& facts);
  static bool MayHoldName(const Chunk& chunk, int nameId);
  // The walk of the finds: a chunk for which `mayHold` says no is passed over whole.
  template <typename MayHold, typename Test>
  size_t Find(size_t begin, size_t end, MayHold mayHold, Test test) const {
    if (begin >= end) return end;
    size_t row = begin;
    for (auto [c, offset] = Locate(begin); c < chunks_.size() && row < end; ++c, offset = 0) {
      const Chunk& chunk = chunks_[c];
      const size_t n = chunk.rows.size();
      if (!mayHold(chunk)) {
        row += n - offset;
        continue;
      }
      for (size_t i = offset; i < n && row < end; ++i, ++row)
        if (test(chunk.rows[i])) return row;
    }
    return end;
  }

  std::vector<Chunk> chunks_;
  size_t size_ = 0;
};

}  // namespace lists
