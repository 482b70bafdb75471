#pragma once
// A count given as a number of the parameter record (threadc, ttotal,
// ninteger): its whole part, as fix() takes it, and 0 for a value that is not
// a positive finite number.

#include <cmath>
#include <cstdint>

namespace quorvant {

inline std::int64_t fix_count(double x) {
  return std::isfinite(x) && x > 0 ? static_cast<std::int64_t>(std::trunc(x)) : 0;
}

}  // namespace quorvant
