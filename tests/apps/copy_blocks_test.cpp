// Sharing a span of copies among processes.

#include <gtest/gtest.h>

#include "cli/span_run.hpp"
#include "quorvant/host.hpp"
#include "runs/copy_blocks.hpp"

namespace quorvant::cli {
namespace {

// Every copy of the span once, in order, in blocks whose sizes differ by at
// most one, the longer ones first.
TEST(CopyBlocksTest, BlocksCoverTheSpanOnceInOrderWithSizesWithinOne) {
  // Ranks run below, at and above the number of copies, and {1, 0} is an empty span. Seven copies
  // over three ranks must come out as 1..3, 4..5 and 6..7, sizes 3, 2 and 2.
  const struct {
    CopySpan whole;
    int ranks;
  } cases[] = {{{1, 7}, 1}, {{1, 7}, 2}, {{1, 7}, 3}, {{1, 7}, 7},  {{1, 7}, 8},
               {{4, 9}, 4}, {{1, 0}, 3}, {{5, 5}, 2}, {{1, 64}, 4}, {{1, 1000003}, 16}};
  for (const auto& c : cases) {
    std::int64_t next = c.whole.first;
    // One more than the whole span is larger than a block can be, so the first block replaces it,
    // even when the span is empty.
    std::int64_t largest = 0, smallest = c.whole.count() + 1;
    for (int r = 0; r < c.ranks; ++r) {
      const CopySpan b = block_of_copies(c.whole, r, c.ranks);
      EXPECT_EQ(b.first, next) << "rank " << r << " of " << c.ranks;
      ASSERT_GE(b.count(), 0);
      if (r > 0) {
        EXPECT_LE(b.count(), block_of_copies(c.whole, r - 1, c.ranks).count());
      }
      largest = std::max(largest, b.count());
      smallest = std::min(smallest, b.count());
      // An empty block must still end one before it starts for this to hold: 1..7 over eight ranks
      // has to give the last rank 8..7.
      next = b.last + 1;
    }
    EXPECT_EQ(next, c.whole.last + 1) << c.ranks;
    EXPECT_LE(largest - smallest, 1) << c.ranks;
  }
}

TEST(CopyBlocksTest, CopiesOptionReadsRangesAndRejectsOthersNamingTheOption) {
  const struct {
    const char* text;
    std::int64_t first, last;
  } good[] = {{"", 1, 7}, {"1:7", 1, 7}, {"3:5", 3, 5}, {"4", 4, 4}, {"7:7", 7, 7}};
  for (const auto& c : good) {
    const CopySpan span = copies_option(c.text, 7);
    EXPECT_EQ(span.first, c.first) << c.text;
    EXPECT_EQ(span.last, c.last) << c.text;
  }
  // With seven copies, "8" and "4:8" run past the end, "3:2" is reversed, and the 20-digit number
  // does not fit in 64 bits.
  for (const char* bad :
       {"0:3", "3:2", "4:8", "8", "a:b", "3:", ":3", "1:3x", " 1:3", "1:-3", "-1", "1:2:3", "99999999999999999999:1"}) {
    try {
      copies_option(bad, 7);
      // Records the failure without throwing, so the remaining texts are still tried.
      ADD_FAILURE() << bad << ": accepted";
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), "quorvant:badInput") << bad;
      EXPECT_NE(std::string(error.what()).find(std::string("--copies ") + bad), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace quorvant::cli
