// The summary's figures by name, in the order of the JSON and MAT forms.

#include "analysis/summary.hpp"

namespace quorvant {

namespace {

void add_estimate(std::vector<SummaryFigure>& out, const char* const names[4], const char* label, const char* unit,
                  const Estimate& e) {
  out.push_back({names[0], label, unit, e.value});
  out.push_back({names[1], "standard error between the copies", unit, e.error});
  out.push_back({names[2], "half-width of the Student-t 95% interval", unit, e.ci95});
  out.push_back({names[3], "standard error from the batch means", unit, e.batch_error});
}

}  // namespace

std::vector<SummaryFigure> summary_figures(const PhysicalSummary& s) {
  static const char* const kDrift[4] = {"drift_velocity", "drift_velocity_error", "drift_velocity_ci95",
                                        "drift_velocity_batch_error"};
  static const char* const kMobility[4] = {"mobility", "mobility_error", "mobility_ci95", "mobility_batch_error"};
  static const char* const kReduced[4] = {"reduced_mobility", "reduced_mobility_error", "reduced_mobility_ci95",
                                          "reduced_mobility_batch_error"};
  static const char* const kOmega[4] = {"cross_section", "cross_section_error", "cross_section_ci95",
                                        "cross_section_batch_error"};
  std::vector<SummaryFigure> f = {
      {"copies", "ion copies", "", static_cast<double>(s.copies)},
      {"steps", "steps per copy", "", static_cast<double>(s.steps)},
      {"charge", "charge state z", "e", static_cast<double>(s.charge)},
      {"atom_table_charge", "total charge of the atom table", "e", s.atom_charge},
      {"burn_in_fraction", "burn-in as a share of each copy's simulated time", "", s.burn_in_fraction},
      {"burn_in", "burn-in per copy", "s", s.burn_in},
      {"burn_in_time_per_copy", "time cut per copy (mean)", "s", s.mean_burn_in_time},
      {"drift_copies", "copies with time after the burn-in", "", static_cast<double>(s.drift_copies)},
  };
  add_estimate(f, kDrift, "mean drift velocity v_x", "m/s", s.drift_velocity);
  f.push_back({"module_drift_velocity", "mean Particlevpar v_x (no burn-in)", "m/s", s.module_drift_velocity});
  f.push_back({"temperature", "gas temperature T", "K", s.temperature});
  f.push_back({"ion_mass", "ion mass", "kg", s.ion_mass});
  f.push_back({"field", "field E on the charge z e", "V/m", s.field});
  f.push_back({"mean_gas_mass", "mean gas molecule mass", "kg", s.mean_gas_mass});
  f.push_back({"gas_number_density", "gas number density N", "1/m^3", s.gas_number_density});
  f.push_back({"reduced_field", "reduced field E/N", "Td", s.reduced_field});
  add_estimate(f, kMobility, "mobility K", "m^2/(V s)", s.mobility);
  add_estimate(f, kReduced, "reduced mobility K0", "cm^2/(V s)", s.reduced_mobility);
  f.push_back({"reduced_mass", "reduced mass of ion and gas", "kg", s.reduced_mass});
  add_estimate(f, kOmega, "Mason-Schamp cross section", "A^2", s.cross_section);
  f.push_back({"cross_section_relative_error", "relative error of the cross section", "", s.relative_error});
  f.push_back({"precision_target", "relative error asked of the cross section", "", s.precision_target});
  f.push_back({"effective_temperature", "effective ion temperature (Wannier)", "K", s.effective_temperature});
  f.push_back({"drift_to_thermal_speed", "drift / thermal gas speed", "", s.drift_to_thermal_speed});
  f.push_back({"field_heating", "field heating (T_eff - T) / T", "", s.field_heating});
  f.push_back({"low_field_reduced_field", "reduced field of 5% heating", "Td", s.low_field_reduced_field});
  f.push_back({"collisions_per_copy", "mean collisions per copy", "", s.mean_collisions});
  f.push_back({"simulated_time_per_copy", "mean simulated time per copy", "s", s.mean_simulated_time});
  f.push_back({"collisions_per_ns", "collisions per simulated ns", "1/ns", s.collisions_per_ns});
  if (s.rotation.molecular && s.rotation.scheme != RotationScheme::written) {
    f.push_back({"rotational_temperature", "rotational temperature T_rot", "K", s.rotation.temperature});
    f.push_back({"rotational_temperature_error", "standard error of T_rot", "K", s.rotation.error});
  }
  return f;
}

}  // namespace quorvant
