/*
 * Checks by table that delete_by_mask drops the elements whose mask entry is true and keeps the
 * others in order, including when none, all or no elements are there to drop.
 */
#include <vector>

#include <gtest/gtest.h>

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

TEST(DeleteByMask, Cases) {
  struct Case {
    std::vector<double> x;
    std::vector<bool> mask;
    std::vector<double> kept;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, {false, true, false, true, false}, {1, 3, 5}},
      {{1, 2, 3}, {true, true, true}, {}},
      {{1, 2, 3}, {false, false, false}, {1, 2, 3}},
      {{}, {}, {}},
      {{4, 3, 2, 1}, {true, false, false, false}, {3, 2, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(delete_by_mask(c.x, c.mask), c.kept);
}

}  // namespace
}  // namespace quorvant
