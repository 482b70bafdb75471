// Text and JSON forms of the sampled cross section.

#include "sampling/sampled_report.hpp"

#include <cmath>
#include <cstdio>

#include "numerics/constants.hpp"

namespace quorvant {
namespace {

// Turns a sampled cross section into lines for the console and into a JSON record, and maps the
// enumerations it contains to names and back. Both forms take their names from the same functions,
// so a run is described in the same words in each. Lengths and areas are divided by kAngstrom or
// its square only on the way out; the result passed in is not changed. The functions that read a
// name give nullopt for one they do not know and leave the error to the caller.
constexpr double kSquareAngstrom = kAngstrom * kAngstrom;

// snprintf stops at 255 characters and still terminates the text, so a longer line would lose its
// end, newline included. The values pass as C variadic arguments: each must have exactly the type
// its format names.
std::string line(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// JSON has no NaN or infinity, so a value that is not finite is stored as null.
nlohmann::json number_or_null(double x) { return std::isfinite(x) ? nlohmann::json(x) : nlohmann::json(nullptr); }

}  // namespace

const char* sampling_end_name(SamplingEnd end) {
  switch (end) {
    case SamplingEnd::reached_precision:
      return "reached precision";
    case SamplingEnd::reached_limit:
      return "reached the trajectory limit";
    case SamplingEnd::interrupted:
      return "interrupted";
  }
  // Reached only by a value outside the enumerators above.
  return "unknown";
}

const char* encounter_steps_name(EncounterSteps steps) { return steps == EncounterSteps::fixed ? "fixed" : "adaptive"; }

// The match is exact, case included, and the words must stay those of encounter_steps_name.
std::optional<EncounterSteps> encounter_steps_from_name(std::string_view name) {
  if (name == "fixed") return EncounterSteps::fixed;
  if (name == "adaptive") return EncounterSteps::adaptive;
  return std::nullopt;
}

std::span<const char* const> encounter_steps_names() {
  // Static, because the returned span only points at the array and has to outlive the call.
  static constexpr const char* names[] = {"adaptive", "fixed"};
  return names;
}

const char* gas_model_name(GasModel model) {
  switch (model) {
    case GasModel::two_site_nitrogen:
      return "two-site";
    case GasModel::two_site_nitrogen_mean:
      return "two-site-mean";
    case GasModel::one_site:
      // Leaves the switch for the shared return below, which also serves a value that is no
      // enumerator.
      break;
  }
  return "one-site";
}

std::optional<GasModel> gas_model_from_name(std::string_view name) {
  // Compares against gas_model_name, so the spelling is kept in one place. A new model must be
  // added to this list too, or its name is not recognised.
  for (const GasModel model : {GasModel::one_site, GasModel::two_site_nitrogen, GasModel::two_site_nitrogen_mean})
    if (name == gas_model_name(model)) return model;
  return std::nullopt;
}

std::span<const char* const> gas_model_names() {
  static constexpr const char* names[] = {"one-site", "two-site", "two-site-mean"};
  return names;
}

std::string sampled_summary_text(const SampledCrossSection& r) {
  std::string text;
  // The relative error is a fraction: 0.015 prints as 1.50%.
  text += line("cross section from sampled encounters  %.4g +/- %.2g A^2 (standard error, %.2f%%)\n",
               r.cross_section / kSquareAngstrom, r.standard_error / kSquareAngstrom, 100 * r.relative_error);
  // The remark on the quadrupole appears only for the two-site gases; with one-site the flag is
  // ignored here.
  text += line("  zero field, T %.2f K, interaction sphere R %.4g A, %s ion, %s gas%s, %s steps\n", r.temperature,
               r.radius / kAngstrom, r.ion_rotates ? "rotating" : "fixed", gas_model_name(r.gas_model),
               r.gas_model != GasModel::one_site && !r.quadrupole ? " without its quadrupole" : "",
               encounter_steps_name(r.stepping));
  text += line("  %lld trajectories in %d rounds (%s; target %.2f%%), %.3g integration steps\n",
               static_cast<long long>(r.trajectories), r.rounds, sampling_end_name(r.end), 100 * r.precision,
               static_cast<double>(r.steps));
  // A cutoff of zero means that none was used, and the line is left out.
  if (r.force_cutoff > 0)
    text +=
        line("  force field cut off at %.4g A (Lennard-Jones within it, far cells' dipole term from their charges)\n",
             r.force_cutoff / kAngstrom);
  if (r.budget_spent > 0)
    text += line(
        "  warning: %lld trajectories were still inside the sphere when the time budget t_finalb ran out "
        "and are left out of the mean; raise 't_finalb' if they are more than a few in a thousand\n",
        static_cast<long long>(r.budget_spent));
  if (r.end == SamplingEnd::reached_limit)
    text += line("  warning: the precision was not reached within the trajectory limit\n");
  return text;
}

nlohmann::json sampled_summary_json(const SampledCrossSection& r) {
  nlohmann::json j;
  j["cross_section_A2"] = number_or_null(r.cross_section / kSquareAngstrom);
  j["standard_error_A2"] = number_or_null(r.standard_error / kSquareAngstrom);
  j["relative_error"] = number_or_null(r.relative_error);
  // A fraction, as is relative_error, where the text shows percent.
  j["precision_target"] = r.precision;
  j["end"] = sampling_end_name(r.end);
  j["field"] = "zero";
  j["temperature_K"] = r.temperature;
  j["radius_A"] = r.radius / kAngstrom;
  j["ion"] = r.ion_rotates ? "rotating" : "fixed";
  j["steps"] = encounter_steps_name(r.stepping);
  // The key is absent without a cutoff, so a reader must not count on it.
  if (r.force_cutoff > 0) j["force_cutoff_A"] = r.force_cutoff / kAngstrom;
  j["gas_model"] = gas_model_name(r.gas_model);
  j["quadrupole"] = r.quadrupole;
  j["trajectories"] = r.trajectories;
  j["budget_spent"] = r.budget_spent;
  j["rounds"] = r.rounds;
  j["integration_steps"] = r.steps;
  // Made an array at once, so that a result without strata gives [] and not null.
  nlohmann::json strata = nlohmann::json::array();
  for (const StratumTally& t : r.strata) {
    // A braced list whose items are all pairs led by a string becomes an object; the inner pairs
    // of numbers become arrays of low and high bound.
    strata.push_back({{"impact_A", {t.stratum.b_lo / kAngstrom, t.stratum.b_hi / kAngstrom}},
                      {"speed_quantiles", {t.stratum.u_lo, t.stratum.u_hi}},
                      {"weight", t.stratum.weight},
                      {"trajectories", t.trajectories},
                      {"budget_spent", t.budget_spent},
                      {"mean_one_minus_cos", number_or_null(t.mean)},
                      {"variance_one_minus_cos", number_or_null(t.variance)}});
  }
  j["strata"] = strata;
  return j;
}

}  // namespace quorvant
