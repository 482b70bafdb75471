// The option checks of a study: every condition in range before anything is
// derived from it.

#include <cmath>
#include <string>

#include "quorvant/choice_names.hpp"
#include "quorvant/quorvant.hpp"
#include "study/study_values.hpp"

namespace quorvant::study {

namespace {

// Refuses option values a study cannot use and looks up its gases by name on the way. The checks
// run in sequence, and the first to fail ends the call through refuse_study, which does not
// return, so later lines may rely on earlier checks. The two helpers share the test and wording
// for real-valued options. The returned gases go on to the later steps with second_count still 0.
void require_positive(const char* option, double value, const char* unit) {
  if (!(std::isfinite(value) && value > 0)) {
    refuse_study(std::string("option ") + option + " must be a positive, finite number of " + unit + " (it is " +
                 short_number(value) + ")");
  }
}

// Zero is a field too: the summary then gives the mobility from the ion's
// diffusion (Einstein).
void require_not_negative(const char* option, double value, const char* unit) {
  if (!(std::isfinite(value) && value >= 0)) {
    refuse_study(std::string("option ") + option + " must be a finite number of " + unit + ", 0 or more (it is " +
                 short_number(value) + ")");
  }
}

}  // namespace

StudyGases check_study_options(const Structure& structure, const StudyOptions& options) {
  // Both enter n = p / (kB T), and box_edge divides by n, so neither may be zero.
  require_positive("--temperature", options.temperature, "kelvin");
  require_positive("--pressure", options.pressure, "pascal");
  // Asks whether each was given, not its value, so --field 0 beside --reduced-field is refused
  // too; settle_field would take --field and drop the other.
  if (options.reduced_field && options.field) refuse_study("give either --reduced-field or --field, not both");
  if (options.reduced_field) require_not_negative("--reduced-field", *options.reduced_field, "townsend");
  if (options.field) require_not_negative("--field", *options.field, "V/m");
  if (options.gas_count && (*options.gas_count < 1 || *options.gas_count > kMaxGasMolecules)) {
    refuse_study("option --gas-count must lie between 1 and " + std::to_string(kMaxGasMolecules) + " (it is " +
                 std::to_string(*options.gas_count) + ")");
  }
  if (options.copies < 1 || options.copies > kMaxCopies) {
    refuse_study("option --copies must lie between 1 and " + std::to_string(kMaxCopies) + " (it is " +
                 std::to_string(options.copies) + ")");
  }
  if (options.steps && options.time_ns) refuse_study("give either --steps or --time, not both");
  if (options.steps && (*options.steps < 1 || *options.steps > kMaxSteps)) {
    refuse_study("option --steps must lie between 1 and " + std::to_string(kMaxSteps) + " (it is " +
                 std::to_string(*options.steps) + ")");
  }
  // Counted with kFlightStep, the shortest step settle_time_steps picks; a longer one only lowers
  // the count, so the limit still holds there.
  if (options.time_ns) {
    // Must come first: a NaN would compare false with the limit below and pass.
    require_positive("--time", *options.time_ns, "nanoseconds");
    // Checked before the count becomes an integer: a cast of a double out of
    // range has no defined result.
    if (flight_steps_of(*options.time_ns, kFlightStep) > static_cast<double>(kMaxSteps)) {
      refuse_study("option --time " + short_number(*options.time_ns) + " ns needs " +
                   short_number(flight_steps_of(*options.time_ns, kFlightStep)) + " flight steps of " +
                   short_number(kFlightStep) + " s, more than the " + std::to_string(kMaxSteps) +
                   " that --steps allows; give a shorter --time");
    }
  }
  if (!std::isfinite(options.seed)) refuse_study("option --seed must be finite");
  if (options.practdist) require_positive("--practdist", *options.practdist, "angstrom");
  StudyGases gases;
  gases.first = find_gas(options.gas);
  if (gases.first == nullptr) {
    refuse_study("unknown gas '" + options.gas + "' (option --gas: " + choice_list(gas_names()) + ")");
  }
  // An empty name means one gas: second stays nullptr and the fraction is not looked at.
  if (!options.second_gas.empty()) {
    gases.second = find_gas(options.second_gas);
    if (gases.second == nullptr) {
      refuse_study("unknown gas '" + options.second_gas + "' in option --mixture (" + choice_list(gas_names()) + ")");
    }
    // Negated so that a NaN is refused as well. A fraction that passes can still fail later: 0.001
    // of 100 molecules gives lround(0.1) = 0, which settle_mixture_and_density refuses.
    if (!(options.second_fraction > 0 && options.second_fraction < 1)) {
      refuse_study("the fraction in option --mixture must lie strictly between 0 and 1 (it is " +
                   short_number(options.second_fraction) + ")");
    }
    // Its molecules are counted once the box is (derive_scales).
  }
  if (structure.atoms.empty()) refuse_study(structure.source + ": no atoms");
  return gases;
}

}  // namespace quorvant::study
