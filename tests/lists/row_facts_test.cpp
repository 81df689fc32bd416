// The chunked table of row facts the grouped list finds new rows' places with, against a plain
// vector of the same facts under a long run of insertions, deletions and changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lists/RowFactsTable.h"

namespace {

using lists::RowFacts;
using lists::RowFactsTable;

size_t ModelFirstKeyNotBelow(const std::vector<RowFacts>& rows, size_t begin, size_t end, float key) {
  for (size_t i = begin; i < end; ++i)
    if (rows[i].sortKey >= key) return i;
  return end;
}

size_t ModelFirstName(const std::vector<RowFacts>& rows, size_t begin, size_t end, int name) {
  for (size_t i = begin; i < end; ++i)
    if (rows[i].nameId == name) return i;
  return end;
}

size_t ModelFirstFlag(const std::vector<RowFacts>& rows, size_t begin, size_t end, unsigned char flag) {
  for (size_t i = begin; i < end; ++i)
    if (rows[i].flags & flag) return i;
  return end;
}

// What went wrong first, or empty.
std::string Compare(const RowFactsTable& table, const std::vector<RowFacts>& model) {
  if (table.size() != model.size()) return "size " + std::to_string(table.size()) + " for " + std::to_string(model.size());
  for (size_t i = 0; i < model.size(); ++i) {
    const RowFacts& f = table.At(i);
    const bool sameKey = f.sortKey == model[i].sortKey || (std::isnan(f.sortKey) && std::isnan(model[i].sortKey));
    if (!sameKey || f.nameId != model[i].nameId || f.flags != model[i].flags) return "row " + std::to_string(i);
  }
  return {};
}

TEST(RowFactsTable, FollowsAPlainArrayThroughChunkSplitsAndRemovals) {
  std::mt19937 random(7);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Few keys, so that equal keys and whole chunks below a key are common; more names than a chunk
  // tells apart; NaN and no name for rows without record.
  auto facts = [&] {
    const int k = static_cast<int>(random() % 9);
    if (k == 8) return RowFacts{nan, -1, 0};
    return RowFacts{-static_cast<float>(k) / 2, static_cast<int>(random() % 600), static_cast<unsigned char>(random() % 8)};
  };
  RowFactsTable table;
  std::vector<RowFacts> model;
  for (int step = 0; step < 12000; ++step) {
    const unsigned op = random() % 10;
    if (op < 6 || model.empty()) {
      // Growing, now at the end, now at the start, mostly in the middle.
      const size_t at = op == 0 ? model.size() : op == 1 ? 0 : random() % (model.size() + 1);
      const RowFacts f = facts();
      table.Insert(at, f);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), f);
    } else if (op < 8) {
      const size_t at = random() % model.size();
      table.Erase(at);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      const size_t at = random() % model.size();
      const RowFacts f = facts();
      table.Set(at, f);
      model[at] = f;
    }
    if (step % 500 == 0 || step > 11990) {
      ASSERT_EQ(Compare(table, model), "") << "after step " << step;
      for (int q = 0; q < 50; ++q) {
        size_t begin = random() % (model.size() + 1), end = random() % (model.size() + 1);
        if (begin > end) std::swap(begin, end);
        const float key = -static_cast<float>(random() % 9) / 2;
        const int name = static_cast<int>(random() % 600);
        ASSERT_EQ(table.FirstKeyNotBelow(begin, end, key), ModelFirstKeyNotBelow(model, begin, end, key))
            << "step " << step << " [" << begin << ", " << end << ") key " << key;
        ASSERT_EQ(table.FirstName(begin, end, name), ModelFirstName(model, begin, end, name))
            << "step " << step << " [" << begin << ", " << end << ") name " << name;
        const unsigned char flag = static_cast<unsigned char>(1u << (random() % 3));
        ASSERT_EQ(table.FindIf(begin, end, [flag](const RowFacts& f) { return (f.flags & flag) != 0; }),
                  ModelFirstFlag(model, begin, end, flag))
            << "step " << step << " [" << begin << ", " << end << ") flag " << int{flag};
      }
    }
  }
  EXPECT_GT(model.size(), 2 * RowFactsTable::kChunkLimit) << "the run should have split chunks";

  // Read anew in one piece, then grown and emptied again.
  table.Assign(model);
  EXPECT_EQ(Compare(table, model), "");
  // The only key above all others, in a chunk of its own kind: found where it went.
  const size_t middle = model.size() / 2;
  table.Insert(middle, RowFacts{1.0f, 1, 1});
  model.insert(model.begin() + static_cast<std::ptrdiff_t>(middle), RowFacts{1.0f, 1, 1});
  EXPECT_EQ(table.FirstKeyNotBelow(0, model.size(), 1.0f), middle);
  EXPECT_EQ(Compare(table, model), "");
  while (!model.empty()) {
    table.Erase(0);
    model.erase(model.begin());
  }
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.FirstKeyNotBelow(0, 0, 0.0f), 0u);
}

}  // namespace
