#pragma once
// Spans of copies, and a span shared among several processes in contiguous
// blocks.

#include <cstdint>

namespace quorvant {

// Copies first..last (1-based); empty when last = first - 1.
struct CopySpan {
  std::int64_t first = 1;
  std::int64_t last = 0;
  std::int64_t count() const { return last - first + 1; }
};

// The block of copies that process `rank` (0-based) of `ranks` runs out of
// `whole`: blocks in copy order, the first (count mod ranks) one copy
// longer; empty when there are more processes than copies.
CopySpan block_of_copies(const CopySpan& whole, int rank, int ranks);

}  // namespace quorvant
