#pragma once
// The ways of finding the first smallest element: the left-to-right scan
// that defines the result, and the AVX2 and AVX-512 searches that the
// processor may run instead. All return the same 1-based position for every
// input; the equivalence tests and the benchmark call them directly.

#include <cstdint>

namespace quorvant::numerics_detail {

// From the first non-NaN entry, a later entry replaces the candidate only
// when it is strictly smaller (so -0 does not replace +0, and NaN never
// replaces anything). 1 when every entry is NaN or n == 0.
std::int64_t min_position_scan(const double* x, std::int64_t n);

// True when the processor runs the AVX2 search.
bool wide_min_search_available();

// The AVX2 search: the smallest value first (lane-wise minima, a NaN entry
// keeps the running minimum), then the first entry equal to it. The first
// entry equal to the minimum is the one the scan ends on, whichever zero
// sign the minimum carries. Call only when wide_min_search_available().
std::int64_t min_position_wide(const double* x, std::int64_t n);

// True when the processor runs the AVX-512 search.
bool widest_min_search_available();

// The AVX-512 search, the same two steps as the AVX2 search, eight entries a
// round and the last few under a mask. Call only when
// widest_min_search_available().
std::int64_t min_position_widest(const double* x, std::int64_t n);

// Shorter arrays are scanned: the vector set-up costs more than it saves.
// The AVX-512 search's masked rounds make it pay from fewer entries.
inline constexpr std::int64_t kWideMinSearchFrom = 32;
inline constexpr std::int64_t kWidestMinSearchFrom = 8;

}  // namespace quorvant::numerics_detail
