#pragma once
// Copies that stopped advancing. A contact whose resolution takes longer
// than what is left of the flight step ends the step with a negative carry,
// which shortens the next step; once the carry is below minus one flight
// step, every later step has no time to simulate (its step time is 0 and the
// carry stays), and the copy stands still for the rest of the run. Its
// figures then describe a fraction of the time asked, and the summary must
// say so.

#include <cstdint>
#include <string>

#include "analysis/summary.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

struct StalledCopies {
  std::int64_t count = 0;    // copies that stopped advancing
  std::int64_t checked = 0;  // copies with a carry after their last step (the finished ones)
  // The first of them (1-based; 0 when count is 0) and what shows it.
  std::int64_t copy = 0;
  double carry = kNotANumber;      // its carry after the last step, s
  std::int64_t still_from = 0;     // the step from which its step times stay 0 (0: not known)
  double simulated = kNotANumber;  // its simulated time, s (NaN without every step's history)
  double asked = kNotANumber;      // fix(ttotal) * timestep, s
};

// A copy stopped advancing when its carry after the last step is below minus
// one flight step, or when, with every step's history kept, its simulated
// time (its step times and its last carry) is below half of fix(ttotal)
// steps of `timestep`. Copies whose carry is NaN (not finished) are skipped.
StalledCopies stalled_copies(const ParameterRecord& params, const ResultArrays& results);

// The summary's error about them, naming the inputs to change; "" when no
// copy stopped.
std::string stalled_copies_error(const StalledCopies& stalled, const ParameterRecord& params);

}  // namespace quorvant
