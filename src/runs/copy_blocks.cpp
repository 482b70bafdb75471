// Contiguous blocks of copies, one per process.

#include "runs/copy_blocks.hpp"

#include <algorithm>

namespace quorvant {

CopySpan block_of_copies(const CopySpan& whole, int rank, int ranks) {
  const std::int64_t base = whole.count() / ranks;
  const std::int64_t extra = whole.count() % ranks;
  CopySpan block;
  block.first = whole.first + rank * base + std::min<std::int64_t>(rank, extra);
  block.last = block.first + base + (rank < extra ? 1 : 0) - 1;
  return block;
}

}  // namespace quorvant
