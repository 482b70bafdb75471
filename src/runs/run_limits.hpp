#pragma once
// Limits of a run that every front end applies alike.

#include <cstdint>

namespace quorvant {

// The largest thread count a front end accepts.
inline constexpr int kMaxThreads = 1024;
// The copy bound of a run to precision when none is given.
inline constexpr std::int64_t kDefaultMaxCopies = 1000;
// The fewest copies after which a run to precision may stop at its target:
// from fewer, the spread between the copies says too little about the error.
// A copy bound may not be set below it.
inline constexpr std::int64_t kPrecisionMinCopies = 10;

}  // namespace quorvant
