// The physical summary of a run (formulas and methods in docs/summary.md).

#include "cli/summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "io/file_text.hpp"
#include "numerics/fix_count.hpp"
#include "numerics/numerics.hpp"

namespace quorvant::cli {

namespace {

// Reduces a run's parameters and result arrays to a PhysicalSummary and prints it as text or JSON.
// compute_summary settles the charge first, since field, mobility and cross section depend on it,
// then averages one drift velocity per copy and derives the other figures from that mean. NaN
// stands for "not known" and is carried along: the text shows it as n/a, the JSON as null.
// Warnings gather in the summary and appear in both forms. The JSON walks summary_figures while
// the text has its own layout, so a new figure has to be added in both places.
constexpr double kNaN = kNotANumber;

// Number-weighted mean mass of the gas molecules: with a mixture the first
// fix(ninteger) of the numel(few) molecules have mass m(1), the rest mg.
double mean_gas_mass(const ParameterRecord& params) {
  // Without a mixture the mass is mg and the molecule arrays are not consulted.
  if (params.mixture != 1) return params.mg;
  const double molecules = static_cast<double>(params.few.numel());
  const double second = static_cast<double>(fix_count(params.ninteger));
  // Without molecules or without a second mass there is no mean; NaN avoids the division by zero
  // and the read of m(1) from an empty array.
  if (molecules <= 0 || params.m.empty()) return kNaN;
  // For 100 molecules, 20 of them with m(1) = 4 and the rest with mg = 28, this gives (80 * 28 +
  // 20 * 4) / 100 = 23.2.
  return ((molecules - second) * params.mg + second * params.m.element(1)) / molecules;
}

// Sum of the charge column (5) of the atom table, e.
double atom_table_charge(const ArrayView& atoms) {
  // A table without a charge column gives NaN, which settle_charge turns into z = 1 and a warning
  // unless --charge is set.
  if (atoms.cols < 5) return kNaN;
  // The table is stored column by column, so column 5 starts after four whole columns: at offset
  // 40 for 10 atoms.
  return blocked_sum(atoms.data + 4 * atoms.rows, atoms.rows);
}

// The format must hold exactly one conversion for a double. Only NaN becomes n/a; an infinity is
// printed as printf writes it.
std::string text_of(const char* format, double x) {
  if (std::isnan(x)) return "n/a";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x);
  return buffer;
}

// Picks z in this order: a nonzero --charge, the rounded sum of the atom table, then 1. Whichever
// way it goes, s.charge ends up nonzero, and compute_summary relies on that when it divides by z.
void settle_charge(PhysicalSummary& s, const ParameterRecord& params, const SummaryOptions& options) {
  // Recorded even when --charge overrides it, because the sum is a figure of its own in the JSON.
  s.atom_charge = atom_table_charge(params.DATA_atomsr);
  if (options.charge != 0) {
    s.charge = options.charge;
    s.charge_from_atoms = false;
    return;
  }
  const double rounded = std::round(s.atom_charge);
  // Catches a NaN sum as well as one that rounds to zero: a total of 0.3 e rounds to 0 and leads
  // to z = 1 with a warning.
  if (!std::isfinite(rounded) || rounded == 0) {
    s.charge = 1;
    s.warnings.push_back("the charges of the atom table add up to " + text_of("%.4g", s.atom_charge) +
                         " e; the summary takes z = 1, the charge of the simulation's field force (--charge sets z)");
    return;
  }
  // The clamp comes before the cast because converting a double outside the range of int is
  // undefined. It cannot produce zero, as a rounded value of zero has returned above.
  s.charge = static_cast<int>(std::clamp(rounded, -1000.0, 1000.0));
  // The rounded charge is used either way; the tolerance only decides on the warning. A sum of 2.7
  // gives z = 3 and differs from it by 0.3.
  if (std::fabs(s.atom_charge - rounded) > kChargeTolerance) {
    s.warnings.push_back("the charges of the atom table add up to " + text_of("%.4g", s.atom_charge) +
                         " e, not an integer; the summary takes z = " + std::to_string(s.charge) +
                         " (--charge sets z)");
  }
}

// value * factor with every uncertainty scaled alike.
Estimate scaled(const Estimate& e, double factor) {
  // A negative factor flips the value but must not make an uncertainty negative: 50 +/- 2 scaled
  // by -0.1 becomes -5 +/- 0.2.
  const double f = std::fabs(factor);
  return {e.value * factor, e.error * f, e.ci95 * f, e.batch_error * f};
}

}  // namespace

// Takes SI units and returns m^2. The charge enters by its magnitude, so the sign of the result is
// that of the mobility. A mobility of zero gives an infinite result, not an error.
double mason_schamp_cross_section(double mobility, int charge, double number_density, double reduced_mass,
                                  double temperature) {
  const double ze = std::fabs(static_cast<double>(charge)) * kElementaryCharge;
  return ((3 * ze) / (16 * number_density)) * std::sqrt((2 * kPi) / (reduced_mass * kBoltzmann * temperature)) /
         mobility;
}

// A time given in ns replaces the share: 0.5 becomes 5e-10 s. Otherwise the defaults of BurnIn
// stay in force.
BurnIn summary_burn_in(const SummaryOptions& options) {
  BurnIn burn_in;
  if (!std::isnan(options.burn_in_ns)) burn_in.time = options.burn_in_ns * 1e-9;
  return burn_in;
}

// Takes the larger of the two error estimates, or the error between the copies alone when there is
// no batch error. A value of -50 with errors 1 and 1.5 gives 1.5 / 50 = 0.03. The result is not
// finite when the value is zero.
double relative_error_of(const Estimate& v) {
  const double larger_error = std::isnan(v.batch_error) ? v.error : std::max(v.error, v.batch_error);
  return larger_error / std::fabs(v.value);
}

// Expects results and params of the same run, with a row of Particlevpar and an element of
// collisionguest for each of the fix(threadc) copies. Missing step histories are allowed and lead
// to a coarser drift velocity with a warning.
PhysicalSummary compute_summary(const ParameterRecord& params, const ResultArrays& results,
                                const SummaryOptions& options) {
  PhysicalSummary s;
  s.copies = fix_count(params.threadc);
  s.steps = fix_count(params.ttotal);
  const std::int64_t K = s.copies;
  const std::int64_t S = s.steps;
  // Has to come before the field and mobility figures, which use s.charge.
  settle_charge(s, params, options);

  const BurnIn burn_in = summary_burn_in(options);
  s.burn_in = burn_in.time;
  // Exactly one of burn_in and burn_in_fraction is a number afterwards; burn_in_text chooses its
  // wording by that.
  s.burn_in_fraction = std::isnan(burn_in.time) ? burn_in.fraction : kNaN;

  std::vector<CopyDrift> drifts(static_cast<std::size_t>(K));
  std::vector<double> module_vx(static_cast<std::size_t>(K));
  std::vector<double> collisions(static_cast<std::size_t>(K));
  std::vector<double> copy_time(static_cast<std::size_t>(K));
  std::vector<double> cut_time(static_cast<std::size_t>(K));
  // The burn-in and the simulated time need every step's history; without
  // it each copy's drift is the module's time average over the whole copy.
  const bool every_step = results.track_every == 1 && results.pos_track.numel() == static_cast<std::size_t>(3 * S * K) &&
                          results.step_time.numel() == static_cast<std::size_t>(S * K);
  for (std::int64_t k = 1; k <= K; ++k) {
    // Each copy owns a block of 3 * S positions and S step times. With S = 1000, copy 3 starts at
    // 6000 in pos_track and at 2000 in step_time. With no steps the pointers stay null.
    const double* x = S > 0 && every_step ? results.pos_track.data() + 3 * S * (k - 1) : nullptr;
    const double* dt = S > 0 && every_step ? results.step_time.data() + S * (k - 1) : nullptr;
    // Without the full history, the copy's Particlevpar v_x stands in for its drift velocity and
    // the other fields are NaN. The simulated time is then NaN too, and so are the totals built on
    // it.
    const CopyDrift c = every_step ? copy_drift(x, dt, S, burn_in)
                                   : CopyDrift{kNaN, kNaN, params.Particlevpar.view().at(k, 1), kNaN};
    drifts[k - 1] = c;
    module_vx[k - 1] = params.Particlevpar.view().at(k, 1);
    collisions[k - 1] = params.collisionguest.view().element(k);
    copy_time[k - 1] = c.simulated_time;
    cut_time[k - 1] = c.burn_in_time;
  }
  const double copies = static_cast<double>(K);
  // samples can be smaller than K, because copies without time after the burn-in do not count; the
  // second warning below reports the difference.
  const MeanEstimate v = estimate_mean(drifts);
  s.drift_copies = v.samples;
  s.drift_velocity = {v.mean, v.standard_error, v.ci95, v.batch_error};
  // Averages over all K copies, unlike the drift velocity above. The test on K keeps an empty run
  // from dividing zero by zero.
  s.module_drift_velocity = K > 0 ? blocked_sum(module_vx.data(), K) / copies : kNaN;
  s.mean_burn_in_time = K > 0 ? blocked_sum(cut_time.data(), K) / copies : kNaN;
  if (!every_step && K > 0) {
    s.warnings.push_back("the step histories were not kept for every step: the drift velocity is each copy's time "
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
  // The comparison is false for a NaN total as well as for zero, so both give NaN. For example,
  // 5000 collisions in 2e-8 s, which is 20 ns, are 250 per ns.
  s.collisions_per_ns = total_time > 0 ? total_collisions / (total_time * 1e9) : kNaN;

  s.temperature = params.T;
  s.ion_mass = params.m_w;
  s.constant_field = params.Twave != 1;
  s.mean_gas_mass = mean_gas_mass(params);
  // Mass density over mean molecule mass: 1.2 kg/m^3 at 4.65e-26 kg gives about 2.58e25 per m^3.
  s.gas_number_density = params.density / s.mean_gas_mass;
  s.reduced_mass = (params.m_w * params.mg) / (params.m_w + params.mg);
  // The magnitude is enough because the sign of the ion's charge does not enter the force
  // described below. It is never zero after settle_charge.
  const double z = std::fabs(static_cast<double>(s.charge));
  // Mobility, and with it the cross section, is defined here for a constant field only. The text
  // output tests the same flag before it prints these lines.
  if (s.constant_field) {
    const double N = s.gas_number_density;
    // The simulation pushes the ion with e E_0: for a charge z e that is the
    // force of the field E_0 / z.
    s.field = params.E_0 / z;
    // K = v / E, so the errors of the drift velocity carry over with the factor 1 / E.
    s.mobility = scaled(s.drift_velocity, 1 / s.field);
    // One townsend is 1e-21 V m^2: a field of 50000 V/m at N = 2.5e25 per m^3 is 2 Td.
    s.reduced_field = (s.field / N) / kTownsend;
    // Scales K to the Loschmidt density; 1e4 turns m^2 into cm^2. At N equal to that density, 2e-4
    // m^2/(V s) becomes 2 cm^2/(V s).
    s.reduced_mobility = scaled(s.mobility, (N / kLoschmidt) * 1e4);
    const double omega = mason_schamp_cross_section(s.mobility.value, s.charge, N, s.reduced_mass, params.T) * 1e20;
    // Omega is proportional to 1/v: the same relative errors (first order).
    s.cross_section = scaled(s.drift_velocity, omega / s.drift_velocity.value);
    // Sets the value to omega itself, free of the rounding of dividing by v and multiplying back.
    // The errors come from the scaling: v = 50 +/- 1 and omega = 200 give +/- 4.
    s.cross_section.value = omega;
  }
  // Taken from the drift velocity, yet valid for the cross section, since the two share their
  // relative errors to first order.
  s.relative_error = relative_error_of(s.drift_velocity);

  // Wannier: 3/2 kB T_eff = 3/2 kB T + 1/2 M v^2, M the gas molecule's mass.
  const double vd = s.drift_velocity.value;
  // At T = 300 K, a molecule of 4.65e-26 kg and a drift of 300 m/s add about 101 K, so T_eff is
  // about 401 K.
  s.effective_temperature = params.T + s.mean_gas_mass * vd * vd / (3 * kBoltzmann);
  // The thermal speed is the root mean square speed of the gas, sqrt(3 kB T / M). The square of
  // this ratio therefore equals field_heating below, up to rounding.
  s.drift_to_thermal_speed = std::fabs(vd) / std::sqrt(3 * kBoltzmann * params.T / s.mean_gas_mass);
  s.field_heating = (s.effective_temperature - params.T) / params.T;
  // The test for heating above zero keeps the division below defined. If the limit is 0.05, a
  // heating of 0.2 at 40 Td gives 40 * sqrt(0.25) = 20 Td.
  if (s.constant_field && s.field_heating > 0) {
    // In the low-field range v grows as E, the heating as E^2.
    s.low_field_reduced_field = s.reduced_field * std::sqrt(kFieldHeatingLimit / s.field_heating);
  }
  if (s.field_heating > kFieldHeatingLimit) {
    std::string w = "field heating: the ion's effective temperature (Wannier) is " +
                    text_of("%.4g", s.effective_temperature) + " K, " + text_of("%.3g", 100 * s.field_heating) +
                    "% above the gas temperature " + text_of("%.4g", params.T) +
                    " K, so the low-field Mason-Schamp relation no longer applies";
    // The advice names a reduced field, which exists only for a constant field; a travelling wave
    // gets the warning without it.
    if (s.constant_field) {
      w += "; a reduced field of about " + text_of("%.3g", s.low_field_reduced_field) + " Td or less (now " +
           text_of("%.3g", s.reduced_field) + " Td) would keep it within " +
           text_of("%.0f", 100 * kFieldHeatingLimit) + "%";
    }
    s.warnings.push_back(w);
  }

  s.precision_target = options.precision_target;
  // Written as "not <=" so that a NaN relative error counts as not reached. A NaN target means
  // that no precision was asked.
  if (!std::isnan(s.precision_target) && !(s.relative_error <= s.precision_target)) {
    s.warnings.push_back("the precision asked, " + text_of("%.3g", 100 * s.precision_target) +
                         "% on the cross section, was not reached: " + text_of("%.3g", 100 * s.relative_error) +
                         "% with " + std::to_string(K) + " copies");
  }
  s.rotation = rotational_temperature(params, results);
  // Filled in here because the effective temperature comes from the drift velocity computed above.
  s.rotation.effective_temperature = s.effective_temperature;
  return s;
}

namespace {

// names must hold four keys in the order value, error, ci95, batch error, the order in which they
// are pushed.
void add_estimate(std::vector<SummaryFigure>& out, const char* const names[4], const char* label, const char* unit,
                  const Estimate& e) {
  out.push_back({names[0], label, unit, e.value});
  out.push_back({names[1], "standard error between the copies", unit, e.error});
  out.push_back({names[2], "half-width of the Student-t 95% interval", unit, e.ci95});
  out.push_back({names[3], "standard error from the batch means", unit, e.batch_error});
}

}  // namespace

// The order here is the order of the keys in the JSON, and the first field of each entry is the
// key. Figures without a value stay in the list as NaN, so a reader finds their keys with null.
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
  // The 5% in the label is fixed text, while the value follows from kFieldHeatingLimit; change the
  // two together.
  f.push_back({"low_field_reduced_field", "reduced field of 5% heating", "Td", s.low_field_reduced_field});
  f.push_back({"collisions_per_copy", "mean collisions per copy", "", s.mean_collisions});
  f.push_back({"simulated_time_per_copy", "mean simulated time per copy", "s", s.mean_simulated_time});
  f.push_back({"collisions_per_ns", "collisions per simulated ns", "1/ns", s.collisions_per_ns});
  // These two keys are left out, not set to null, unless the ion is molecular and its scheme is
  // other than written. format_summary_json uses the same test for rotation_scheme.
  if (s.rotation.molecular && s.rotation.scheme != RotationScheme::written) {
    f.push_back({"rotational_temperature", "rotational temperature T_rot", "K", s.rotation.temperature});
    f.push_back({"rotational_temperature_error", "standard error of T_rot", "K", s.rotation.error});
  }
  return f;
}

namespace {

// Pads the label to 30 characters so that the values line up. snprintf cuts a line at 511
// characters.
void add_line(std::string& text, const std::string& label, const std::string& value) {
  char line[512];
  std::snprintf(line, sizeof line, "%-30s %s\n", label.c_str(), value.c_str());
  text += line;
}

// An empty unit leaves the value as it is, without a trailing space.
std::string with_unit(const std::string& value, const char* unit) {
  return *unit ? value + " " + unit : value;
}

// "v +/- e unit (95%: +/- c; batch means: +/- b)".
std::string estimate_text(const Estimate& e, const char* unit) {
  std::string text = text_of("%.6g", e.value) + " +/- " + text_of("%.2g", e.error);
  text = with_unit(text, unit);
  // The bracket is dropped for an unknown value, where it would only repeat n/a.
  if (!std::isnan(e.value)) {
    text += " (95%: +/- " + text_of("%.2g", e.ci95) + "; batch means: +/- " + text_of("%.2g", e.batch_error) + ")";
  }
  return text;
}

}  // namespace

// Shared by the text and the JSON, so both describe the same rule. The mean cut is the time
// actually removed, and it reads "n/a" when the step histories were not kept.
std::string burn_in_text(const PhysicalSummary& s) {
  const std::string cut = "mean " + text_of("%.3g", s.mean_burn_in_time * 1e9) + " ns cut";
  if (!std::isnan(s.burn_in)) return "first " + text_of("%.4g", s.burn_in * 1e9) + " ns of each copy (" + cut + ")";
  return "first " + text_of("%.3g", 100 * s.burn_in_fraction) + "% of each copy's simulated time (" + cut + ")";
}

std::string format_summary_text(const PhysicalSummary& s) {
  std::string text = "--- summary ---\n";
  add_line(text, "ion copies", text_of("%.0f", static_cast<double>(s.copies)));
  add_line(text, "steps per copy", text_of("%.0f", static_cast<double>(s.steps)));
  add_line(text, "charge state z",
           std::to_string(s.charge) + (s.charge_from_atoms ? " (atom table)" : " (--charge)"));
  add_line(text, "burn-in", burn_in_text(s));
  add_line(text, "mean drift velocity v_x", estimate_text(s.drift_velocity, "m/s"));
  add_line(text, "mean Particlevpar v_x", with_unit(text_of("%.6g", s.module_drift_velocity), "m/s") + " (no burn-in)");
  if (s.constant_field) {
    std::string field = with_unit(text_of("%.6g", s.field), "V/m");
    // Shows that the field was divided by the charge: z = -2 adds "(E_0 / 2)". For z of 1 or -1
    // the field is E_0 and the note would say nothing.
    if (std::abs(s.charge) != 1) field += " (E_0 / " + std::to_string(std::abs(s.charge)) + ")";
    add_line(text, "field E", field);
  }
  add_line(text, "gas temperature T", with_unit(text_of("%.6g", s.temperature), "K"));
  add_line(text, "mean gas molecule mass", with_unit(text_of("%.6g", s.mean_gas_mass), "kg"));
  add_line(text, "gas number density N", with_unit(text_of("%.6g", s.gas_number_density), "1/m^3"));
  if (s.constant_field) {
    add_line(text, "reduced field E/N", with_unit(text_of("%.6g", s.reduced_field), "Td"));
    add_line(text, "mobility K", estimate_text(s.mobility, "m^2/(V s)"));
    add_line(text, "reduced mobility K0", estimate_text(s.reduced_mobility, "cm^2/(V s)"));
  }
  add_line(text, "reduced mass of ion and gas", with_unit(text_of("%.6g", s.reduced_mass), "kg"));
  if (s.constant_field) {
    add_line(text, "Mason-Schamp cross section", estimate_text(s.cross_section, "A^2"));
    // The percent sign is added only to a number, so an unknown error reads "n/a" and not "n/a%".
    std::string relative = text_of("%.3g", 100 * s.relative_error) + (std::isnan(s.relative_error) ? "" : "%");
    if (!std::isnan(s.precision_target)) {
      // A NaN error fails this comparison and reads "not reached", in agreement with the warning
      // from compute_summary.
      relative += " (asked: " + text_of("%.3g", 100 * s.precision_target) + "%, " +
                  (s.relative_error <= s.precision_target ? "reached)" : "not reached)");
    }
    add_line(text, "cross section relative error", relative);
  }
  add_line(text, "effective ion temperature",
           with_unit(text_of("%.5g", s.effective_temperature), "K") + " (Wannier; " +
               text_of("%.3g", 100 * s.field_heating) + "% above T)");
  add_line(text, "drift / thermal gas speed", text_of("%.3g", s.drift_to_thermal_speed));
  add_line(text, "mean collisions per copy", text_of("%.6g", s.mean_collisions));
  add_line(text, "mean simulated time per copy", with_unit(text_of("%.6g", s.mean_simulated_time), "s"));
  add_line(text, "collisions per simulated ns", with_unit(text_of("%.6g", s.collisions_per_ns), "1/ns"));
  if (!s.constant_field) text += "travelling-wave field: no mobility figures (they need a constant field)\n";
  // Warnings follow the figures, in the order in which compute_summary found them.
  for (const std::string& warning : s.warnings) text += "warning: " + warning + "\n";
  text += format_rotation_text(s.rotation);
  return text;
}

// Writes one object on a single line, ended by a newline. The figures come first, then the entries
// that are not numbers.
std::string format_summary_json(const PhysicalSummary& s) {
  std::string text = "{";
  for (const SummaryFigure& figure : summary_figures(s)) {
    char value[40];
    // JSON has no way to write NaN or infinity, so both become null. Seventeen significant digits
    // are enough to read back the same double, and the longest such text, 24 characters, fits the
    // buffer.
    if (std::isfinite(figure.value)) {
      std::snprintf(value, sizeof value, "%.17g", figure.value);
    } else {
      std::snprintf(value, sizeof value, "null");
    }
    // Only the opening brace is there before the first key, so a length of 1 means that no comma
    // is needed.
    text += text.size() == 1 ? "\"" : ", \"";
    // Keys go in without escaping, so the names in summary_figures must stay free of quotes and
    // backslashes. Free text below goes through json_string.
    text += figure.name;
    text += "\": ";
    text += value;
  }
  // Starts with a comma, which is valid because summary_figures never returns an empty list.
  text += std::string(", \"constant_field\": ") + (s.constant_field ? "true" : "false");
  text += ", \"charge_source\": " + json_string(s.charge_from_atoms ? "atom table" : "--charge");
  text += ", \"burn_in_rule\": " + json_string(burn_in_text(s));
  text += ", \"warnings\": [";
  for (std::size_t i = 0; i < s.warnings.size(); ++i) text += (i > 0 ? ", " : "") + json_string(s.warnings[i]);
  text += "]";
  if (s.rotation.molecular && s.rotation.scheme != RotationScheme::written)
    text += ", \"rotation_scheme\": " + json_string(rotation_scheme_name(s.rotation.scheme));
  text += "}\n";
  return text;
}

}  // namespace quorvant::cli
