#pragma once
// The encounters' part of the run summary: the cross section from the
// encounter record of a run with its errors, the encounters' temperature,
// and the check of the drift's cross section against it (docs/summary.md).

#include <cstdint>
#include <string>

#include "analysis/encounter_estimator.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// A difference between the two cross sections of more than this many
// combined errors is reported.
inline constexpr double kCrossSectionCheckErrors = 3;

// Whether the results hold the encounter record of all K = fix(threadc)
// copies of S = fix(ttotal) steps, with every step's time.
bool has_encounter_record(const ParameterRecord& params, const ResultArrays& results);

// The encounters of every copy after the burn-in and their estimate with the
// interaction radius of the inputs, mu the reduced mass (kg) and T the
// temperature of the relative motion (K). Needs has_encounter_record.
EncounterEstimate encounter_estimate(const ParameterRecord& params, const ResultArrays& results, const BurnIn& burn_in,
                                     double reduced_mass, double temperature);

// The drift's cross section over the encounters' and its combined error,
// from the two values and their relative errors (taken as independent).
struct CrossSectionRatio {
  double ratio = 0;
  double error = 0;
};
CrossSectionRatio cross_section_ratio(double drift, double drift_relative_error, double encounters,
                                      double encounters_relative_error);

// What the summary needs to word the check.
struct CrossSectionCheck {
  CrossSectionRatio ratio;
  double field_heating = 0;       // (T_eff - T) / T
  double interaction_radius = 0;  // R, m
  double encounters_per_copy = 0;
};
// The warning sentence when the ratio is farther from 1 than
// kCrossSectionCheckErrors combined errors, naming the likely causes; empty
// otherwise (and when either figure is missing).
std::string cross_section_check_warning(const CrossSectionCheck& check);

}  // namespace quorvant
