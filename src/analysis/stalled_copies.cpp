// Copies that stopped advancing, found from their step times and carries.

#include "analysis/stalled_copies.hpp"

#include <cmath>

#include "analysis/figure_text.hpp"
#include "motion/modes.hpp"
#include "numerics/fix_count.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {

namespace {

// Below this share of the time asked, a copy counts as stopped.
constexpr double kStalledShare = 0.5;

}  // namespace

// Makes one pass over the copies, testing each by its final carry and, where the step times allow,
// by its total simulated time. It counts the stalled copies but keeps details of the first alone,
// which stalled_copies_error then turns into text.
StalledCopies stalled_copies(const ParameterRecord& params, const ResultArrays& results) {
  StalledCopies out;
  const std::int64_t K = fix_count(params.threadc);
  const std::int64_t S = fix_count(params.ttotal);
  const double step = params.timestep;
  // Without a usable timestep or one carry per copy there is nothing to judge by: count stays 0
  // and the error text comes out empty.
  if (!(std::isfinite(step) && step > 0) || results.carry_time.numel() != static_cast<std::size_t>(K)) return out;
  out.asked = static_cast<double>(S) * step;
  const bool every_step = results.track_every == 1 && results.step_time.numel() == static_cast<std::size_t>(S * K);
  for (std::int64_t k = 1; k <= K; ++k) {
    const double carry = results.carry_time.data()[k - 1];
    if (std::isnan(carry)) continue;
    ++out.checked;
    const double* dt = every_step ? results.step_time.data() + S * (k - 1) : nullptr;
    // The driver's total time of the copy: its step times and the carry of the last step.
    const double simulated = dt != nullptr ? blocked_sum(dt, S) + carry : kNotANumber;
    // With a 2 ps step and 1000 steps (2 ns asked), a carry of -3 ps counts as stalled, and so
    // does a simulated time of 0.9 ns. An unknown time is NaN and compares false, leaving the
    // carry test to decide.
    const bool stalled = carry < -step || simulated < kStalledShare * out.asked;
    if (!stalled) continue;
    // Later stalled copies raise the count without overwriting the first one's details.
    if (out.count++ > 0) continue;
    out.copy = k;
    out.carry = carry;
    out.simulated = simulated;
    if (dt != nullptr) {
      // Walks back over the trailing zeros: step times 2, 2, 1, 0, 0 stop at j = 3 and give
      // still_from = 4. A last step with time in it gives 0, and zeros between moving steps are
      // ignored.
      std::int64_t j = S;
      while (j > 0 && dt[j - 1] == 0) --j;
      out.still_from = j < S ? j + 1 : 0;
    }
  }
  return out;
}

std::string stalled_copies_error(const StalledCopies& s, const ParameterRecord& params) {
  if (s.count == 0) return "";
  const bool trajectory = is_molecular(params) && !uses_hard_sphere_atoms(params);
  std::string text = std::to_string(s.count) + " of " + std::to_string(s.checked) +
                     " copies stopped advancing, and the figures describe less simulated time than was asked: copy " +
                     std::to_string(s.copy);
  // Without every step's history the simulated time is NaN, and the sentence goes straight to the
  // carry.
  if (!std::isnan(s.simulated)) {
    text += " simulated " + figure_text("%.3g", s.simulated) + " s of the " + figure_text("%.3g", s.asked) + " s (" +
            figure_text("%.6g", params.ttotal) + " steps x timestep " + figure_text("%.3g", params.timestep) + " s)";
  }
  if (s.still_from > 0) text += ", its step times are 0 from step " + std::to_string(s.still_from) + " on,";
  text += " and its carry ends at " + figure_text("%.3g", s.carry) + " s";
  text += s.carry < -params.timestep ? ", below minus one flight step, after which no step has time to simulate" : "";
  if (trajectory) {
    text += "; a trajectory-method encounter outlasted the flight step (an encounter lasts up to about t_finalb = " +
            figure_text("%.3g", params.t_finalb) +
            " s, longer while molecules join it): give a timestep of at least 2 t_finalb (quorvant prepare "
            "derives one) or a smaller t_finalb";
  } else {
    text += "; a contact outlasted the flight step: give a longer timestep";
  }
  return text;
}

}  // namespace quorvant
