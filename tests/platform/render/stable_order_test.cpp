// The frame's small stable sort: ordered by the key, equal keys in the order they came.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/render/stable_order.h"

namespace wr::test {
namespace {

TEST(StableOrder, SortsByTheKeyAndKeepsTheOrderOfEqualKeys) {
  using V = std::vector<std::pair<int, char>>;
  const std::pair<V, V> cases[] = {
      {{}, {}},
      {{{1, 'a'}}, {{1, 'a'}}},
      {{{2, 'a'}, {1, 'b'}, {2, 'c'}, {0, 'd'}, {1, 'e'}}, {{0, 'd'}, {1, 'b'}, {1, 'e'}, {2, 'a'}, {2, 'c'}}},
      {{{3, 'a'}, {2, 'b'}, {1, 'c'}}, {{1, 'c'}, {2, 'b'}, {3, 'a'}}},
      {{{5, 'a'}, {5, 'b'}, {5, 'c'}}, {{5, 'a'}, {5, 'b'}, {5, 'c'}}},
  };
  for (auto [in, out] : cases) {
    sortStably(in.begin(), in.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(in, out);
  }
}

}  // namespace
}  // namespace wr::test
