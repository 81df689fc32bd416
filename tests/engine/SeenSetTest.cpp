// The facade's seen sets: one reference per object, duplicates given back, release in the order met.
#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineRef.h"

namespace {

struct Counted {
  int refs = 0;
  int releases = 0;
  std::vector<const Counted*>* order = nullptr;
  int Release() {
    ++releases;
    if (order) order->push_back(this);
    return --refs;
  }
};

TEST(SeenSet, KeepsOneReferencePerObjectAcrossGrowthAndReleasesInOrder) {
  std::vector<Counted> objects(3000);
  std::vector<const Counted*> released;
  engine::SeenSet<Counted> set;
  for (auto& o : objects) {
    o.order = &released;
    ++o.refs;
    EXPECT_TRUE(set.Adopt(&o));
  }
  // Every object met again, with a reference of its own: given back at once.
  for (auto& o : objects) {
    ++o.refs;
    EXPECT_FALSE(set.Adopt(&o));
  }
  EXPECT_EQ(objects.size(), set.size());
  for (const auto& o : objects) EXPECT_EQ(1, o.refs);
  released.clear();

  set.Clear();
  EXPECT_EQ(0u, set.size());
  ASSERT_EQ(objects.size(), released.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(&objects[i], released[i]);
    EXPECT_EQ(0, objects[i].refs);
  }

  // Reused after clearing: the same objects are new again.
  ++objects[5].refs;
  EXPECT_TRUE(set.Adopt(&objects[5]));
}

}  // namespace
