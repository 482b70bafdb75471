// Sum over a vector in a fixed order of blocks, so that every sum of the
// simulation rounds the same way on every machine.

#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

constexpr std::int64_t kBlock = 1024;
constexpr std::int64_t kChunk = 4 * kBlock;

// Left to right, starting from the first element.
double sum_block(const double* x, std::int64_t n) {
  double y = x[0];
  for (std::int64_t k = 1; k < n; ++k) y += x[k];
  return y;
}

// Blocks of 1024 summed left to right, block sums added in order.
double sum_in_blocks(const double* x, std::int64_t n) {
  if (n <= kBlock) return sum_block(x, n);
  const std::int64_t full_blocks = n / kBlock;
  const std::int64_t left = n - full_blocks * kBlock;
  double y = sum_block(x, kBlock);
  for (std::int64_t b = 1; b < full_blocks; ++b) y += sum_block(x + b * kBlock, kBlock);
  if (left > 0) y += sum_block(x + full_blocks * kBlock, left);
  return y;
}

// One chunk of four blocks: (block 4 + block 3) + (block 2 + block 1).
double sum_chunk(const double* x) {
  const double s1 = sum_block(x, kBlock);
  const double s2 = sum_block(x + kBlock, kBlock);
  const double s3 = sum_block(x + 2 * kBlock, kBlock);
  const double s4 = sum_block(x + 3 * kBlock, kBlock);
  return (s4 + s3) + (s2 + s1);
}

}  // namespace

double blocked_sum(const double* x, std::int64_t n) {
  if (n <= 0) return 0.0;
  if (n < kChunk) return sum_in_blocks(x, n);
  const std::int64_t chunks = n / kChunk;
  const std::int64_t left = n - chunks * kChunk;
  double y = sum_chunk(x);
  for (std::int64_t c = 1; c < chunks; ++c) y += sum_chunk(x + c * kChunk);
  if (left > 0) y += sum_in_blocks(x + chunks * kChunk, left);
  return y;
}

}  // namespace quorvant
