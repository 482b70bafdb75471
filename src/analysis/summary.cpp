// The physical summary of a run: its figures from the inputs and results
// (formulas and methods in docs/summary.md).

#include "analysis/summary.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/diffusion.hpp"
#include "analysis/encounter_check.hpp"
#include "analysis/figure_text.hpp"
#include "analysis/stalled_copies.hpp"
#include "driver/gas_box.hpp"
#include "motion/modes.hpp"
#include "numerics/fix_count.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {

namespace {

// Turns the results of a run into its physical figures, with warnings and errors in words.
// compute_summary settles the charge and burn-in, reduces each copy to a drift (and at zero field
// a diffusion coefficient), and averages over the copies. Mobility, cross section and field
// heating follow from those means, and the encounter figures, the precision check and the rotation
// follow from these in turn, so the order of the steps matters. All of them write into one
// PhysicalSummary, where NaN marks figures that could not be formed.
constexpr double kNaN = kNotANumber;

// Sum of the charge column (5) of the atom table, e.
double atom_table_charge(const ArrayView& atoms) {
  // A table without a charge column gives NaN, which settle_charge answers with z = 1 and a
  // warning.
  if (atoms.cols < 5) return kNaN;
  // The table is stored by columns, so the fifth one starts after four full columns of rows
  // elements.
  return blocked_sum(atoms.data + 4 * atoms.rows, atoms.rows);
}

// An explicit charge wins; otherwise the atom table's sum is rounded to the nearest integer. Each
// path leaves a nonzero charge, which compute_summary needs because it divides the field by it.
void settle_charge(PhysicalSummary& s, const ParameterRecord& params, const SummaryOptions& options) {
  s.atom_charge = atom_table_charge(params.DATA_atomsr);
  if (options.charge != 0) {
    s.charge = options.charge;
    s.charge_from_atoms = false;
    return;
  }
  const double rounded = std::round(s.atom_charge);
  // A sum of 0.3 e rounds to 0 and falls back to z = 1 here, as does a sum that is not finite.
  if (!std::isfinite(rounded) || rounded == 0) {
    s.charge = 1;
    s.warnings.push_back("the charges of the atom table add up to " + figure_text("%.4g", s.atom_charge) +
                         " e; the summary takes z = 1, the charge of the simulation's field force (--charge sets z)");
    return;
  }
  // The clamp comes before the conversion, because turning a double outside the range of int into
  // an int is undefined.
  s.charge = static_cast<int>(std::clamp(rounded, -1000.0, 1000.0));
  if (std::fabs(s.atom_charge - rounded) > kChargeTolerance) {
    s.warnings.push_back("the charges of the atom table add up to " + figure_text("%.4g", s.atom_charge) +
                         " e, not an integer; the summary takes z = " + std::to_string(s.charge) +
                         " (--charge sets z)");
  }
}

// value * factor with every uncertainty scaled alike.
Estimate scaled(const Estimate& e, double factor) {
  // The value keeps the sign of the factor but an uncertainty must not turn negative: 200 with
  // error 4, scaled by -0.5, becomes -100 with error 2. A negative field gives such a factor.
  const double f = std::fabs(factor);
  return {e.value * factor, e.error * f, e.ci95 * f, e.batch_error * f};
}

// The figures from the encounters and their check against the drift's
// cross section, when the run kept the encounter record.
void add_encounter_figures(PhysicalSummary& s, const ParameterRecord& params, const ResultArrays& results,
                           const BurnIn& burn_in) {
  // This reads the reduced mass, effective temperature, cross section, relative error and field
  // heating from the summary, so compute_summary must have set them before the call.
  s.encounters_recorded = has_encounter_record(params, results);
  if (!s.encounters_recorded) return;
  const EncounterEstimate e = encounter_estimate(params, results, burn_in, s.reduced_mass, s.effective_temperature);
  const MeanEstimate& omega = e.cross_section;
  const MeanEstimate& t_enc = e.encounter_temperature;
  // Metres become angstroms here (1e10), and square metres become square angstroms below (1e20),
  // the unit the drift's cross section is already in.
  s.interaction_radius = e.radius * 1e10;
  s.encounter_copies = omega.samples;
  s.encounters_per_copy = e.encounters_per_copy;
  s.encounter_cross_section = {omega.mean * 1e20, omega.standard_error * 1e20, omega.ci95 * 1e20,
                               omega.batch_error * 1e20};
  s.encounter_relative_error = relative_error_of(omega);
  s.encounter_relative_standard_error = omega.standard_error / std::fabs(omega.mean);
  s.encounter_temperature = {t_enc.mean, t_enc.standard_error, t_enc.ci95, t_enc.batch_error};
  if (omega.samples < s.copies) {
    s.warnings.push_back(std::to_string(s.copies - omega.samples) + " of " + std::to_string(s.copies) +
                         " copies have no encounter after the burn-in and are left out of the cross section from "
                         "the encounters");
  }
  // The comparison needs a cross section from the drift or diffusion, which a travelling-wave run
  // does not form.
  if (!s.constant_field) return;
  const CrossSectionRatio r = cross_section_ratio(s.cross_section.value, s.relative_error,
                                                  s.encounter_cross_section.value, s.encounter_relative_error);
  s.cross_section_ratio = r.ratio;
  s.cross_section_ratio_error = r.error;
  const std::string warning =
      cross_section_check_warning(CrossSectionCheck{r, s.field_heating, e.radius, s.encounters_per_copy});
  if (!warning.empty()) s.warnings.push_back(warning);
}

}  // namespace

// Takes SI units and returns m^2. The charge enters by magnitude while the mobility keeps its
// sign, so a negative mobility gives a negative cross section. Doubling the mobility halves the
// result, and so does a fourfold reduced mass or temperature.
double mason_schamp_cross_section(double mobility, int charge, double number_density, double reduced_mass,
                                  double temperature) {
  const double ze = std::fabs(static_cast<double>(charge)) * kElementaryCharge;
  return ((3 * ze) / (16 * number_density)) * std::sqrt((2 * kPi) / (reduced_mass * kBoltzmann * temperature)) /
         mobility;
}

BurnIn summary_burn_in(const SummaryOptions& options) {
  BurnIn burn_in;
  // A time of 25 ns becomes 2.5e-8 s. NaN means that none was given and leaves the defaults of
  // BurnIn in force.
  if (!std::isnan(options.burn_in_ns)) burn_in.time = options.burn_in_ns * 1e-9;
  return burn_in;
}

double relative_error_of(const Estimate& v) {
  // Repacked as a MeanEstimate so that both types share one formula; the leading 0 fills the field
  // an Estimate does not have.
  return relative_error_of(MeanEstimate{0, v.value, v.error, v.ci95, v.batch_error});
}

PhysicalSummary compute_summary(const ParameterRecord& params, const ResultArrays& results,
                                const SummaryOptions& options) {
  PhysicalSummary s;
  s.copies = fix_count(params.threadc);
  s.steps = fix_count(params.ttotal);
  const std::int64_t K = s.copies;
  const std::int64_t S = s.steps;
  settle_charge(s, params, options);

  const BurnIn burn_in = summary_burn_in(options);
  s.burn_in = burn_in.time;
  // The fraction is reported only where no time was given, so the summary does not show a rule
  // that was not applied.
  s.burn_in_fraction = std::isnan(burn_in.time) ? burn_in.fraction : kNaN;

  std::vector<CopyDrift> drifts(static_cast<std::size_t>(K));
  std::vector<double> module_vx(static_cast<std::size_t>(K));
  std::vector<double> collisions(static_cast<std::size_t>(K));
  std::vector<double> copy_time(static_cast<std::size_t>(K));
  std::vector<double> cut_time(static_cast<std::size_t>(K));
  // At zero field the mobility comes from the diffusion (Einstein).
  s.constant_field = !uses_travelling_wave(params);
  s.zero_field = s.constant_field && params.E_0 == 0;
  std::vector<CopyDiffusion> diffusions;
  // The burn-in and the simulated time need every step's history; without
  // it each copy's drift is the module's time average over the whole copy.
  const bool every_step = results.track_every == 1 &&
                          results.pos_track.numel() == static_cast<std::size_t>(3 * S * K) &&
                          results.step_time.numel() == static_cast<std::size_t>(S * K);
  for (std::int64_t k = 1; k <= K; ++k) {
    // Positions hold three values per step and step times one: with S = 1000, copy 3 starts at
    // element 6000 of the former and 2000 of the latter.
    const double* x = S > 0 && every_step ? results.pos_track.data() + 3 * S * (k - 1) : nullptr;
    const double* dt = S > 0 && every_step ? results.step_time.data() + S * (k - 1) : nullptr;
    const CopyDrift c =
        every_step ? copy_drift(x, dt, S, burn_in) : CopyDrift{kNaN, kNaN, params.Particlevpar.view().at(k, 1), kNaN};
    drifts[k - 1] = c;
    module_vx[k - 1] = params.Particlevpar.view().at(k, 1);
    collisions[k - 1] = params.collisionguest.view().element(k);
    copy_time[k - 1] = c.simulated_time;
    cut_time[k - 1] = c.burn_in_time;
    // This list stays empty in a run without every step's history, so a zero-field run then has no
    // diffusion samples to average.
    if (s.zero_field && every_step) diffusions.push_back(copy_diffusion(x, dt, S, burn_in));
  }
  const double copies = static_cast<double>(K);
  const MeanEstimate v = estimate_mean(drifts);
  s.drift_copies = v.samples;
  s.drift_velocity = {v.mean, v.standard_error, v.ci95, v.batch_error};
  s.module_drift_velocity = K > 0 ? blocked_sum(module_vx.data(), K) / copies : kNaN;
  s.mean_burn_in_time = K > 0 ? blocked_sum(cut_time.data(), K) / copies : kNaN;
  if (!every_step && K > 0) {
    s.warnings.push_back(
        "the step histories were not kept for every step: the drift velocity is each copy's time "
        "average over all its steps (no burn-in), and the simulated time is not known");
  }
  if (v.samples < K) {
    s.warnings.push_back(std::to_string(K - v.samples) + " of " + std::to_string(K) +
                         " copies have no simulated time after the burn-in and are left out of the drift velocity");
  }

  const double total_collisions = blocked_sum(collisions.data(), K);
  const double total_time = blocked_sum(copy_time.data(), K);
  s.mean_collisions = K > 0 ? total_collisions / copies : kNaN;
  s.mean_simulated_time = K > 0 ? total_time / copies : kNaN;
  // The rate is pooled over the copies, so longer copies weigh more: 300 collisions in 2 ns and
  // 100 in 1 ns give 133 per ns, not the 125 that averaging the two rates would. An unknown time
  // is NaN, fails the comparison and gives NaN.
  s.collisions_per_ns = total_time > 0 ? total_collisions / (total_time * 1e9) : kNaN;

  s.temperature = params.T;
  s.ion_mass = params.m_w;
  // The gas the set-up put in the box.
  const GasBox gas = gas_box(params);
  s.mean_gas_mass = gas.mean_mass;
  s.gas_number_density = gas.number_density;
  s.reduced_mass = (params.m_w * params.mg) / (params.m_w + params.mg);
  const double z = std::fabs(static_cast<double>(s.charge));
  if (s.constant_field) {
    const double N = s.gas_number_density;
    // The simulation pushes the ion with e E_0: for a charge z e that is the
    // force of the field E_0 / z.
    s.field = params.E_0 / z;
    // The figure K and the cross section are proportional to: v, or at zero field D.
    Estimate source = s.drift_velocity;
    // At zero field there is no field to divide a velocity by, so the diffusion coefficient takes
    // the drift's place as the source of both the mobility and the relative error.
    if (s.zero_field) {
      const MeanEstimate d = estimate_mean(diffusions);
      s.diffusion_copies = d.samples;
      s.diffusion_coefficient = {d.mean, d.standard_error, d.ci95, d.batch_error};
      source = s.diffusion_coefficient;
      // Einstein: K = |z| e D / (kB T).
      s.mobility = scaled(s.diffusion_coefficient, (z * kElementaryCharge) / (kBoltzmann * params.T));
      if (every_step && d.samples < K) {
        s.warnings.push_back(std::to_string(K - d.samples) + " of " + std::to_string(K) + " copies have fewer than " +
                             std::to_string(kBatchesPerCopy) +
                             " steps after the burn-in and are left out of the diffusion coefficient");
      }
    } else {
      s.mobility = scaled(s.drift_velocity, 1 / s.field);
    }
    s.reduced_field = (s.field / N) / kTownsend;
    // Scales to the reference density and from m^2 to cm^2: a mobility of 4e-4 m^2/(V s) at half
    // the Loschmidt density becomes 2 cm^2/(V s).
    s.reduced_mobility = scaled(s.mobility, (N / kLoschmidt) * 1e4);
    const double omega = mason_schamp_cross_section(s.mobility.value, s.charge, N, s.reduced_mass, params.T) * 1e20;
    // Omega is proportional to 1/v (1/D): the same relative errors (first order).
    s.cross_section = scaled(source, omega / source.value);
    // The scaling divides by the source value and multiplies by it again, which can shift the last
    // digits, so the value computed directly is put back.
    s.cross_section.value = omega;
    s.relative_error = relative_error_of(source);
  } else {
    // Without a constant field no mobility or cross section is formed here, and the relative error
    // is that of the drift velocity itself.
    s.relative_error = relative_error_of(s.drift_velocity);
  }
  s.relative_standard_error = s.cross_section.error / std::fabs(s.cross_section.value);

  // Wannier: 3/2 kB T_eff = 3/2 kB T + 1/2 M v^2, M the gas molecule's mass.
  const double vd = s.drift_velocity.value;
  // No field, no heating: the drift velocity at zero field is noise about 0.
  s.effective_temperature = s.zero_field ? params.T : params.T + s.mean_gas_mass * vd * vd / (3 * kBoltzmann);
  s.drift_to_thermal_speed = std::fabs(vd) / std::sqrt(3 * kBoltzmann * params.T / s.mean_gas_mass);
  // Away from zero field this equals the square of the drift to thermal speed ratio above: a drift
  // at 0.2 of the thermal speed means a heating of 0.04, or 4%.
  s.field_heating = (s.effective_temperature - params.T) / params.T;
  // A heating of 0 would divide by zero. With heating at four times the limit, the suggested field
  // is half the present one.
  if (s.constant_field && s.field_heating > 0) {
    // In the low-field range v grows as E, the heating as E^2.
    s.low_field_reduced_field = s.reduced_field * std::sqrt(kFieldHeatingLimit / s.field_heating);
  }
  if (s.field_heating > kFieldHeatingLimit) {
    std::string w = "field heating: the ion's effective temperature (Wannier) is " +
                    figure_text("%.4g", s.effective_temperature) + " K, " + figure_text("%.3g", 100 * s.field_heating) +
                    "% above the gas temperature " + figure_text("%.4g", params.T) +
                    " K, so the low-field Mason-Schamp relation no longer applies";
    if (s.constant_field) {
      w += "; a reduced field of about " + figure_text("%.3g", s.low_field_reduced_field) + " Td or less (now " +
           figure_text("%.3g", s.reduced_field) + " Td) would keep it within " +
           figure_text("%.0f", 100 * kFieldHeatingLimit) + "%";
    }
    s.warnings.push_back(w);
  }

  // Must come before the precision figure is settled, because encounters_recorded decides what
  // automatic stands for.
  add_encounter_figures(s, params, results, burn_in);

  s.precision_target = options.precision_target;
  s.precision_figure = settled_precision_figure(options.precision_figure, s.encounters_recorded);
  const bool on_encounters = s.precision_figure == PrecisionFigure::encounters;
  const double aimed_error = on_encounters ? s.encounter_relative_error : s.relative_error;
  // A NaN target means that no precision was asked. The negated comparison counts a NaN error as
  // not reached; a target of 0.02 with an error of 0.025 is reported as 2% asked and 2.5% reached.
  if (!std::isnan(s.precision_target) && !(aimed_error <= s.precision_target)) {
    s.warnings.push_back("the precision asked, " + figure_text("%.3g", 100 * s.precision_target) +
                         "% on the cross section" + (on_encounters ? " from the encounters" : "") +
                         ", was not reached: " + figure_text("%.3g", 100 * aimed_error) + "% with " +
                         std::to_string(K) + " copies");
  }
  const std::string stalled = stalled_copies_error(stalled_copies(params, results), params);
  // Filed under errors and not warnings, since the other figures then describe less time than was
  // asked.
  if (!stalled.empty()) s.errors.push_back(stalled);
  s.rotation = rotational_temperature(params, results);
  // Has to be set before rotation_warning runs, which would otherwise compare T_rot with the gas
  // temperature even in a heated run.
  s.rotation.effective_temperature = s.effective_temperature;
  s.rotation.source = options.rotation_source;
  const std::string rotation = rotation_warning(s.rotation);
  if (!rotation.empty()) s.warnings.push_back(rotation);
  return s;
}

}  // namespace quorvant
