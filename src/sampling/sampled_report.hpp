#pragma once
// The sampled cross section as text for the console and as a JSON record.

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sampling/encounter_sampler.hpp"

namespace quorvant {

const char* sampling_end_name(SamplingEnd end);

// The names of the ways to integrate an encounter, and the way a name gives.
const char* encounter_steps_name(EncounterSteps steps);
std::optional<EncounterSteps> encounter_steps_from_name(std::string_view name);
std::span<const char* const> encounter_steps_names();

// The names of the gas models: "one-site" (the study's own force field),
// "two-site" (nitrogen as two N sites with its quadrupole, turning) and
// "two-site-mean" (the same held in three orientations, averaged).
const char* gas_model_name(GasModel model);
std::optional<GasModel> gas_model_from_name(std::string_view name);
std::span<const char* const> gas_model_names();

// The lines of the summary, each ending in a newline.
std::string sampled_summary_text(const SampledCrossSection& result);

// {"cross_section_A2", "standard_error_A2", ..., "strata": [...]}.
nlohmann::json sampled_summary_json(const SampledCrossSection& result);

}  // namespace quorvant
