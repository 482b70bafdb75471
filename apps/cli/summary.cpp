// The physical summary of a run (formulas in docs/summary.md).

#include "cli/summary.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "numerics/numerics.hpp"
#include "motion/modes.hpp"

namespace quorvant::cli {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::int64_t fix_count(double x) { return std::isfinite(x) && x > 0 ? static_cast<std::int64_t>(std::trunc(x)) : 0; }

// Number-weighted mean mass of the gas molecules: with a mixture the first
// fix(ninteger) of the numel(few) molecules have mass m(1), the rest mg.
double mean_gas_mass(const ParameterRecord& params) {
  if (!has_gas_mixture(params)) return params.mg;
  const double molecules = static_cast<double>(params.few.numel());
  const double second = static_cast<double>(fix_count(params.ninteger));
  if (molecules <= 0 || params.m.empty()) return kNaN;
  return ((molecules - second) * params.mg + second * params.m.element(1)) / molecules;
}

}  // namespace

PhysicalSummary compute_summary(const ParameterRecord& params, const ResultArrays& results) {
  PhysicalSummary s;
  s.copies = fix_count(params.threadc);
  s.steps = fix_count(params.ttotal);
  const std::int64_t K = s.copies;
  const std::int64_t S = s.steps;

  std::vector<double> vx(static_cast<std::size_t>(K));
  std::vector<double> collisions(static_cast<std::size_t>(K));
  std::vector<double> copy_time(static_cast<std::size_t>(K));
  const double* step_time = results.step_time.data();
  for (std::int64_t k = 1; k <= K; ++k) {
    vx[k - 1] = params.Particlevpar.view().at(k, 1);
    collisions[k - 1] = params.collisionguest.view().element(k);
    copy_time[k - 1] = blocked_sum(step_time + S * (k - 1), S);
  }
  const double copies = static_cast<double>(K);
  s.mean_drift_velocity = K > 0 ? blocked_sum(vx.data(), K) / copies : kNaN;
  if (K > 1) {
    std::vector<double> squares(static_cast<std::size_t>(K));
    for (std::int64_t k = 0; k < K; ++k) {
      const double d = vx[k] - s.mean_drift_velocity;
      squares[k] = d * d;
    }
    const double variance = blocked_sum(squares.data(), K) / (copies - 1);
    s.drift_velocity_error = std::sqrt(variance / copies);
  } else {
    s.drift_velocity_error = kNaN;
  }

  const double total_collisions = blocked_sum(collisions.data(), K);
  const double total_time = blocked_sum(copy_time.data(), K);
  s.mean_collisions = K > 0 ? total_collisions / copies : kNaN;
  s.mean_simulated_time = K > 0 ? total_time / copies : kNaN;
  s.collisions_per_ns = total_time > 0 ? total_collisions / (total_time * 1e9) : kNaN;

  s.constant_field = !uses_travelling_wave(params);
  s.mean_gas_mass = mean_gas_mass(params);
  s.gas_number_density = params.density / s.mean_gas_mass;
  s.reduced_mass = (params.m_w * params.mg) / (params.m_w + params.mg);
  if (s.constant_field) {
    const double N = s.gas_number_density;
    s.field = params.E_0;
    s.mobility = s.mean_drift_velocity / params.E_0;
    s.reduced_field = (params.E_0 / N) / kTownsend;
    s.reduced_mobility = s.mobility * (N / kLoschmidt) * 1e4;
    // Mason-Schamp: K = (3 e / (16 N)) sqrt(2 pi / (mu kB T)) / Omega.
    const double omega =
        ((3 * kElementaryCharge) / (16 * N)) * std::sqrt((2 * kPi) / (s.reduced_mass * kBoltzmann * params.T)) /
        s.mobility;
    s.cross_section = omega * 1e20;
  } else {
    s.field = s.mobility = s.reduced_field = s.reduced_mobility = s.cross_section = kNaN;
  }
  return s;
}

std::vector<SummaryFigure> summary_figures(const PhysicalSummary& s) {
  return {
      {"copies", "ion copies", "", static_cast<double>(s.copies)},
      {"steps", "steps per copy", "", static_cast<double>(s.steps)},
      {"drift_velocity", "mean drift velocity v_x", "m/s", s.mean_drift_velocity},
      {"drift_velocity_error", "standard error of v_x", "m/s", s.drift_velocity_error},
      {"field", "field E_0", "V/m", s.field},
      {"mean_gas_mass", "mean gas molecule mass", "kg", s.mean_gas_mass},
      {"gas_number_density", "gas number density N", "1/m^3", s.gas_number_density},
      {"reduced_field", "reduced field E/N", "Td", s.reduced_field},
      {"mobility", "mobility K", "m^2/(V s)", s.mobility},
      {"reduced_mobility", "reduced mobility K0", "cm^2/(V s)", s.reduced_mobility},
      {"reduced_mass", "reduced mass of ion and gas", "kg", s.reduced_mass},
      {"cross_section", "Mason-Schamp cross section", "A^2", s.cross_section},
      {"collisions_per_copy", "mean collisions per copy", "", s.mean_collisions},
      {"simulated_time_per_copy", "mean simulated time per copy", "s", s.mean_simulated_time},
      {"collisions_per_ns", "collisions per simulated ns", "1/ns", s.collisions_per_ns},
  };
}

namespace {

bool is_field_figure(const std::string& name) {
  return name == "field" || name == "reduced_field" || name == "mobility" || name == "reduced_mobility" ||
         name == "cross_section";
}

std::string number_text(double x, const char* format) {
  if (std::isnan(x)) return "n/a";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x);
  return buffer;
}

}  // namespace

std::string format_summary_text(const PhysicalSummary& s) {
  std::string text = "--- summary ---\n";
  for (const SummaryFigure& figure : summary_figures(s)) {
    const std::string name = figure.name;
    if (!s.constant_field && is_field_figure(name)) continue;
    std::string value;
    if (name == "copies" || name == "steps") {
      value = number_text(figure.value, "%.0f");
    } else if (name == "drift_velocity") {
      // Drift velocity with its standard error on one line.
      value = number_text(figure.value, "%.6g") + " +/- " + number_text(s.drift_velocity_error, "%.2g");
    } else if (name == "drift_velocity_error") {
      continue;
    } else {
      value = number_text(figure.value, "%.6g");
    }
    char line[160];
    std::snprintf(line, sizeof line, "%-30s %s%s%s\n", figure.label, value.c_str(), *figure.unit ? " " : "",
                  figure.unit);
    text += line;
  }
  if (!s.constant_field) text += "travelling-wave field: no mobility figures (they need a constant field)\n";
  return text;
}

std::string format_summary_json(const PhysicalSummary& s) {
  std::string text = "{";
  bool first = true;
  for (const SummaryFigure& figure : summary_figures(s)) {
    char value[40];
    if (std::isfinite(figure.value)) {
      std::snprintf(value, sizeof value, "%.17g", figure.value);
    } else {
      std::snprintf(value, sizeof value, "null");
    }
    text += first ? "\"" : ", \"";
    text += figure.name;
    text += "\": ";
    text += value;
    first = false;
  }
  text += std::string(", \"constant_field\": ") + (s.constant_field ? "true" : "false") + "}\n";
  return text;
}

}  // namespace quorvant::cli
