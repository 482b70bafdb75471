// The summary as lines for the console.

#include "analysis/summary.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/figure_text.hpp"

namespace quorvant {

namespace {

void add_line(std::string& text, const std::string& label, const std::string& value) {
  char line[512];
  std::snprintf(line, sizeof line, "%-30s %s\n", label.c_str(), value.c_str());
  text += line;
}

std::string with_unit(const std::string& value, const char* unit) {
  return *unit ? value + " " + unit : value;
}

// "v +/- e unit (95%: +/- c; batch means: +/- b)".
std::string estimate_text(const Estimate& e, const char* unit) {
  std::string text = figure_text("%.6g", e.value) + " +/- " + figure_text("%.2g", e.error);
  text = with_unit(text, unit);
  if (!std::isnan(e.value)) {
    text += " (95%: +/- " + figure_text("%.2g", e.ci95) + "; batch means: +/- " + figure_text("%.2g", e.batch_error) + ")";
  }
  return text;
}

}  // namespace

std::string burn_in_text(const PhysicalSummary& s) {
  const std::string cut = "mean " + figure_text("%.3g", s.mean_burn_in_time * 1e9) + " ns cut";
  if (!std::isnan(s.burn_in)) return "first " + figure_text("%.4g", s.burn_in * 1e9) + " ns of each copy (" + cut + ")";
  return "first " + figure_text("%.3g", 100 * s.burn_in_fraction) + "% of each copy's simulated time (" + cut + ")";
}

std::string format_summary_text(const PhysicalSummary& s) {
  std::string text = "--- summary ---\n";
  add_line(text, "ion copies", figure_text("%.0f", static_cast<double>(s.copies)));
  add_line(text, "steps per copy", figure_text("%.0f", static_cast<double>(s.steps)));
  add_line(text, "charge state z",
           std::to_string(s.charge) + (s.charge_from_atoms ? " (atom table)" : " (--charge)"));
  add_line(text, "burn-in", burn_in_text(s));
  add_line(text, "mean drift velocity v_x", estimate_text(s.drift_velocity, "m/s"));
  add_line(text, "mean Particlevpar v_x", with_unit(figure_text("%.6g", s.module_drift_velocity), "m/s") + " (no burn-in)");
  if (s.constant_field) {
    std::string field = with_unit(figure_text("%.6g", s.field), "V/m");
    if (std::abs(s.charge) != 1) field += " (E_0 / " + std::to_string(std::abs(s.charge)) + ")";
    add_line(text, "field E", field);
  }
  add_line(text, "gas temperature T", with_unit(figure_text("%.6g", s.temperature), "K"));
  add_line(text, "mean gas molecule mass", with_unit(figure_text("%.6g", s.mean_gas_mass), "kg"));
  add_line(text, "gas number density N", with_unit(figure_text("%.6g", s.gas_number_density), "1/m^3"));
  if (s.constant_field) {
    add_line(text, "reduced field E/N", with_unit(figure_text("%.6g", s.reduced_field), "Td"));
    add_line(text, "mobility K", estimate_text(s.mobility, "m^2/(V s)"));
    add_line(text, "reduced mobility K0", estimate_text(s.reduced_mobility, "cm^2/(V s)"));
  }
  add_line(text, "reduced mass of ion and gas", with_unit(figure_text("%.6g", s.reduced_mass), "kg"));
  if (s.constant_field) {
    add_line(text, "Mason-Schamp cross section", estimate_text(s.cross_section, "A^2"));
    std::string relative = figure_text("%.3g", 100 * s.relative_error) + (std::isnan(s.relative_error) ? "" : "%");
    if (!std::isnan(s.precision_target)) {
      relative += " (asked: " + figure_text("%.3g", 100 * s.precision_target) + "%, " +
                  (s.relative_error <= s.precision_target ? "reached)" : "not reached)");
    }
    add_line(text, "cross section relative error", relative);
  }
  add_line(text, "effective ion temperature",
           with_unit(figure_text("%.5g", s.effective_temperature), "K") + " (Wannier; " +
               figure_text("%.3g", 100 * s.field_heating) + "% above T)");
  add_line(text, "drift / thermal gas speed", figure_text("%.3g", s.drift_to_thermal_speed));
  add_line(text, "mean collisions per copy", figure_text("%.6g", s.mean_collisions));
  add_line(text, "mean simulated time per copy", with_unit(figure_text("%.6g", s.mean_simulated_time), "s"));
  add_line(text, "collisions per simulated ns", with_unit(figure_text("%.6g", s.collisions_per_ns), "1/ns"));
  if (!s.constant_field) text += "travelling-wave field: no mobility figures (they need a constant field)\n";
  for (const std::string& warning : s.warnings) text += "warning: " + warning + "\n";
  text += format_rotation_text(s.rotation);
  return text;
}

}  // namespace quorvant
