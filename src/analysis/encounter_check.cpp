// The encounters' cross section of a run and its check against the drift's.

#include "analysis/encounter_check.hpp"

#include <cmath>
#include <vector>

#include "analysis/figure_text.hpp"
#include "driver/interaction_radius.hpp"
#include "numerics/fix_count.hpp"

namespace quorvant {

// Gate for encounter_estimate, which indexes both arrays by S and K without checking again. The
// sizes must match exactly: 4 copies of 1000 steps need 12000 encounter values and 4000 step
// times, and a record that skips steps does not pass.
bool has_encounter_record(const ParameterRecord& params, const ResultArrays& results) {
  const std::int64_t K = fix_count(params.threadc);
  const std::int64_t S = fix_count(params.ttotal);
  return K > 0 && S > 0 && results.track_every == 1 &&
         results.encounter_track.numel() == static_cast<std::size_t>(3 * S * K) &&
         results.step_time.numel() == static_cast<std::size_t>(S * K);
}

EncounterEstimate encounter_estimate(const ParameterRecord& params, const ResultArrays& results, const BurnIn& burn_in,
                                     double reduced_mass, double temperature) {
  const std::int64_t K = fix_count(params.threadc);
  const std::int64_t S = fix_count(params.ttotal);
  std::vector<CopyEncounters> copies;
  for (std::int64_t k = 0; k < K; ++k) {
    // Copies lie one after another, so with S = 1000 copy k = 2 starts at value 6000 of the
    // encounter record and at step time 2000.
    copies.push_back(
        copy_encounters(results.encounter_track.data() + 3 * S * k, results.step_time.data() + S * k, S, burn_in));
  }
  return estimate_encounters(copies, reduced_mass, temperature, interaction_radius(params));
}

CrossSectionRatio cross_section_ratio(double drift, double drift_relative_error, double encounters,
                                      double encounters_relative_error) {
  CrossSectionRatio r;
  r.ratio = drift / encounters;
  // Independent relative errors of a quotient add in quadrature: 0.03 and 0.04 give 0.05, so a
  // ratio of 1.1 carries an error of 0.055.
  r.error = std::fabs(r.ratio) * std::sqrt(drift_relative_error * drift_relative_error +
                                           encounters_relative_error * encounters_relative_error);
  return r;
}

std::string cross_section_check_warning(const CrossSectionCheck& c) {
  const double off = std::fabs(c.ratio.ratio - 1);
  // The negated comparison also catches NaN: an undefined ratio or error gives no warning. With an
  // error of 0.05, a ratio of 1.1 stays quiet (0.1 against 0.15) and 1.2 is reported as 4 combined
  // errors.
  if (!(off > kCrossSectionCheckErrors * c.ratio.error)) return "";
  // The heating is a fraction shown as a percentage (0.02 prints as 2%), and the radius goes from
  // metres to angstroms.
  return "the cross sections from the drift and from the encounters differ: drift / encounters = " +
         figure_text("%.4g", c.ratio.ratio) + " +/- " + figure_text("%.2g", c.ratio.error) + ", " +
         figure_text("%.3g", off / c.ratio.error) + " combined errors from 1; likely causes: field heating (T_eff is " +
         figure_text("%.3g", 100 * c.field_heating) +
         "% above T; Mason-Schamp at T then exceeds the encounters' figure at T_eff by about sqrt(T_eff / T)), "
         "too small an interaction sphere (R = " +
         figure_text("%.4g", c.interaction_radius * 1e10) +
         " A from practdist * enldom: a force still acting at R spoils the speeds at entry), or too few "
         "encounters (" +
         figure_text("%.0f", c.encounters_per_copy) + " per copy)";
}

}  // namespace quorvant
