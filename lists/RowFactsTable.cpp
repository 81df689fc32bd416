/*
 * Stores row facts in row order as a run of short vectors, where a row's number is the sizes of
 * the chunks before it plus its offset. Insertions and changes widen a chunk's summary through
 * Note, and the finds use it to skip chunks. Summaries become exact again only when a chunk is
 * built or split. Chunks that run empty are removed.
 */
#include "lists/RowFactsTable.h"

#include <limits>

namespace lists {
namespace {

constexpr float kNoKey = -std::numeric_limits<float>::infinity();

}  // namespace

// With chunks of 256 and 256 rows, row 300 becomes chunk 1, offset 44. A row on a boundary belongs
// to the start of the later chunk.
RowFactsTable::Place RowFactsTable::Locate(size_t row) const {
  size_t c = 0;
  for (; c < chunks_.size(); ++c) {
    const size_t n = chunks_[c].rows.size();
    if (row < n) return Place{c, row};
    row -= n;
  }
  return Place{c, 0};
}

void RowFactsTable::Note(Chunk& chunk, const RowFacts& facts) {
  if (facts.sortKey > chunk.maxKey) chunk.maxKey = facts.sortKey;  // false for NaN
  if (facts.nameId >= 0) {
    const unsigned bit = static_cast<unsigned>(facts.nameId) % kNameBits;
    chunk.names[bit / 32] |= 1u << (bit % 32);
  }
}

// A clear bit proves the name absent; a set one does not prove it present, since 44 and 300 share
// bit 44. Negative ids are not recorded by Note, so they must always be looked for.
bool RowFactsTable::MayHoldName(const Chunk& chunk, int nameId) {
  if (nameId < 0) return true;
  const unsigned bit = static_cast<unsigned>(nameId) % kNameBits;
  return (chunk.names[bit / 32] & (1u << (bit % 32))) != 0;
}

void RowFactsTable::Summarise(Chunk& chunk) {
  chunk.maxKey = kNoKey;
  for (unsigned& word : chunk.names) word = 0;
  for (const RowFacts& f : chunk.rows) Note(chunk, f);
}

RowFactsTable::Chunk RowFactsTable::MakeChunk(std::vector<RowFacts> rows) {
  Chunk chunk{std::move(rows), kNoKey, {}};
  Summarise(chunk);
  return chunk;
}

void RowFactsTable::Assign(const std::vector<RowFacts>& rows) {
  chunks_.clear();
  size_ = rows.size();
  // Half-full chunks, so that the next insertions do not split them at once.
  const size_t per = kChunkLimit / 2;
  for (size_t done = 0; done < rows.size(); done += per) {
    const size_t n = rows.size() - done < per ? rows.size() - done : per;
    const auto from = rows.begin() + static_cast<std::ptrdiff_t>(done);
    chunks_.push_back(MakeChunk(std::vector<RowFacts>(from, from + static_cast<std::ptrdiff_t>(n))));
  }
}

void RowFactsTable::Insert(size_t row, const RowFacts& facts) {
  if (row > size_) row = size_;
  Place at = Locate(row);
  if (at.chunk == chunks_.size()) {
    // At the end: the last chunk while it has room.
    if (chunks_.empty() || chunks_.back().rows.size() >= kChunkLimit) chunks_.push_back(MakeChunk({}));
    at = Place{chunks_.size() - 1, chunks_.back().rows.size()};
  }
  Chunk* chunk = &chunks_[at.chunk];
  if (chunk->rows.size() >= kChunkLimit) {
    // A full chunk gives its second half to a new one after it.
    const size_t half = chunk->rows.size() / 2;
    Chunk second = MakeChunk(
        std::vector<RowFacts>(chunk->rows.begin() + static_cast<std::ptrdiff_t>(half), chunk->rows.end()));
    chunk->rows.resize(half);
    Summarise(*chunk);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(at.chunk) + 1, std::move(second));
    // With 512 rows and half at 256, offset 300 becomes offset 44 of the second chunk, while 256
    // is an append to the first.
    if (at.offset > half) {
      ++at.chunk;
      at.offset -= half;
    }
    // The insertion into chunks_ may have moved the chunks, so the old pointer cannot be used.
    chunk = &chunks_[at.chunk];
  }
  chunk->rows.insert(chunk->rows.begin() + static_cast<std::ptrdiff_t>(at.offset), facts);
  Note(*chunk, facts);
  ++size_;
}

// The summary is not narrowed: if the largest key goes, maxKey stays too high, which costs a
// needless walk but misses no row.
void RowFactsTable::Erase(size_t row) {
  if (row >= size_) return;
  const Place at = Locate(row);
  Chunk& chunk = chunks_[at.chunk];
  chunk.rows.erase(chunk.rows.begin() + static_cast<std::ptrdiff_t>(at.offset));
  --size_;
  if (chunk.rows.empty()) chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(at.chunk));
}

void RowFactsTable::Set(size_t row, const RowFacts& facts) {
  if (row >= size_) return;
  const Place at = Locate(row);
  Chunk& chunk = chunks_[at.chunk];
  chunk.rows[at.offset] = facts;
  Note(chunk, facts);
}

// `row` must be below size(); it is not checked here.
const RowFacts& RowFactsTable::At(size_t row) const {
  const Place at = Locate(row);
  return chunks_[at.chunk].rows[at.offset];
}

// The rows need not be sorted by key: this gives the first match in row order. A NaN key fails the
// comparison, so such rows are passed over.
size_t RowFactsTable::FirstKeyNotBelow(size_t begin, size_t end, float key) const {
  return Find(
      begin, end, [key](const Chunk& chunk) { return chunk.maxKey >= key; },
      [key](const RowFacts& facts) { return facts.sortKey >= key; });
}

size_t RowFactsTable::FirstName(size_t begin, size_t end, int nameId) const {
  return Find(
      begin, end, [nameId](const Chunk& chunk) { return MayHoldName(chunk, nameId); },
      [nameId](const RowFacts& facts) { return facts.nameId == nameId; });
}

}  // namespace lists
