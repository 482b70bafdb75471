#pragma once
// A count given as a number of the parameter record (threadc, ttotal,
// ninteger): its whole part, as fix() takes it, and 0 for a value that is not
// a positive finite number; a finite count beyond the 64-bit range is the
// largest 64-bit count.

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvant {

inline std::int64_t fix_count(double x) {
  if (!std::isfinite(x) || !(x > 0)) return 0;
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::trunc(x));
}

}  // namespace quorvant
