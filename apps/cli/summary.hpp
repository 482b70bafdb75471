#pragma once
// The physical summary of a finished run: drift velocity over the copies,
// mobility, reduced field and mobility, Mason-Schamp cross section and the
// collision rate, from the inputs and the results. docs/summary.md gives the
// formulas.

#include <cstdint>
#include <string>
#include <vector>

#include "numerics/constants.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant::cli {

// The simulation's own constants, so the summary agrees with it.
using quorvant::kBoltzmann;
using quorvant::kElementaryCharge;
inline constexpr double kTownsend = 1e-21;                   // V m^2
inline constexpr double kLoschmidt = 2.6867811e25;           // m^-3, gas at 273.15 K and 101325 Pa
inline constexpr double kPi = 3.14159265358979323846;

struct PhysicalSummary {
  std::int64_t copies = 0;            // K
  std::int64_t steps = 0;             // S per copy
  double mean_drift_velocity = 0;     // mean over the copies of Particlevpar(k, 1), m/s
  double drift_velocity_error = 0;    // its standard error, m/s (NaN for fewer than 2 copies)
  bool constant_field = false;        // Twave != 1: the field-derived figures below are set
  double field = 0;                   // E_0, V/m
  double mean_gas_mass = 0;           // kg
  double gas_number_density = 0;      // N, m^-3
  double mobility = 0;                // K = v_x / E_0, m^2/(V s)
  double reduced_field = 0;           // E/N, Td
  double reduced_mobility = 0;        // K0 = K N / N0, cm^2/(V s)
  double reduced_mass = 0;            // of m_w and mg, kg
  double cross_section = 0;           // Mason-Schamp collision cross section, angstrom^2
  double mean_collisions = 0;         // contacts per copy
  double mean_simulated_time = 0;     // simulated time per copy, s
  double collisions_per_ns = 0;       // contacts per simulated nanosecond, all copies together
};

// K = fix(threadc) copies, S = fix(ttotal) steps; reads Particlevpar,
// collisionguest and step_time. A figure without data (no copies, no
// simulated time) is NaN.
PhysicalSummary compute_summary(const ParameterRecord& params, const ResultArrays& results);

// One named figure of the summary, for the text, JSON and MAT forms.
struct SummaryFigure {
  const char* name;   // identifier in JSON and in the MAT struct
  const char* label;  // for the console
  const char* unit;   // "" for a pure number
  double value;
};
// Every figure in a fixed order ("copies" first). The field-derived figures
// are NaN when the field is not constant.
std::vector<SummaryFigure> summary_figures(const PhysicalSummary& summary);

// Lines for the console, starting with "--- summary ---".
std::string format_summary_text(const PhysicalSummary& summary);
// One JSON object on one line; NaN and infinities become null.
std::string format_summary_json(const PhysicalSummary& summary);

}  // namespace quorvant::cli
