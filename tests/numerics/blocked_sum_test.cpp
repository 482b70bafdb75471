#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

double naive(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double y = x[from];
  for (std::size_t k = from + 1; k < to; ++k) y += x[k];
  return y;
}

// Sums that only come out right when the blocks are added in the documented order.
TEST(BlockedSum, SmallVectorsAreSummedLeftToRight) {
  const std::vector<double> x = {1e16, 1.0, -1e16, 1.0};
  EXPECT_EQ(blocked_sum(x.data(), 4), 1.0);  // (1e16 + 1) rounds the first 1 away
  EXPECT_EQ(blocked_sum(x.data(), 0), 0.0);
  const std::vector<double> neg_zero = {-0.0};
  EXPECT_TRUE(std::signbit(blocked_sum(neg_zero.data(), 1)));
}

TEST(BlockedSum, BlocksOf1024BelowOneChunk) {
  // Block 2 holds two ones: summed inside their block they make 2, which
  // survives next to 1e16, while one at a time each 1 is rounded away.
  std::vector<double> x(3000, 0.0);
  x[0] = 1e16;
  x[1024] = 1.0;
  x[1025] = 1.0;
  x[2048] = -1e16;
  EXPECT_EQ(naive(x, 0, 3000), 0.0);
  EXPECT_EQ(blocked_sum(x.data(), 3000), 2.0);
  // The same two ones straddling a block edge are rounded away one by one.
  x[1025] = 0.0;
  x[1023] = 1.0;
  EXPECT_EQ(blocked_sum(x.data(), 3000), 0.0);
}

TEST(BlockedSum, ChunkFormsPairsFromTheEnd) {
  // One chunk: blocks b1..b4 = 1, 1e16, -1e16, 1 give (b4 + b3) + (b2 + b1)
  // = (1 - 1e16) + (1e16 + 1) = -1e16 + 1e16 = 0, while a naive sum gives 1.
  std::vector<double> x(4096, 0.0);
  x[0] = 1.0;
  x[1024] = 1e16;
  x[2048] = -1e16;
  x[3072] = 1.0;
  EXPECT_EQ(naive(x, 0, 4096), 1.0);
  EXPECT_EQ(blocked_sum(x.data(), 4096), 0.0);
}

TEST(BlockedSum, ChunksInOrderThenRemainderLast) {
  // Two chunks and a remainder of 1500 (one full block plus a part block).
  const std::size_t n = 2 * 4096 + 1500;
  std::vector<double> x(n);
  for (std::size_t k = 0; k < n; ++k) x[k] = std::sin(static_cast<double>(k) * 0.37) * std::pow(10.0, k % 7);
  auto chunk = [&](std::size_t c) {
    const std::size_t o = c * 4096;
    return (naive(x, o + 3072, o + 4096) + naive(x, o + 2048, o + 3072)) +
           (naive(x, o + 1024, o + 2048) + naive(x, o, o + 1024));
  };
  const double remainder = naive(x, 8192, 8192 + 1024) + naive(x, 8192 + 1024, n);
  const double expected = (chunk(0) + chunk(1)) + remainder;
  EXPECT_EQ(blocked_sum(x.data(), static_cast<std::int64_t>(n)), expected);
  EXPECT_NE(expected, naive(x, 0, n));  // the case really tells the orders apart
}

}  // namespace
}  // namespace quorvant
