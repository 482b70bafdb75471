// The scales of a study: gas density and field, the contact distance and the
// box that holds it, the time steps of an encounter and the flight step that
// holds one, and the moments of inertia the run is given.

#include <algorithm>
#include <cmath>
#include <string>

#include "numerics/constants.hpp"
#include "study/study_rules.hpp"
#include "study/study_values.hpp"

namespace quorvant::study {

namespace {

// The box's edge L holds this many times practdist.
constexpr double kBoxPerContact = 4;
// A practdist cut to fit the largest box stays at least this many times the
// contact distance r_c (docs/prepare.md, the radius of the interaction sphere).
constexpr double kSmallestPractdistPerContact = 2;
// The flight step holds this many times t_finalb (trajectory method).
constexpr double kStepPerEncounterBudget = 2;

void settle_gas(StudyValues& v) {
  const GasPreset* gas1 = v.gases.first;
  const GasPreset* gas2 = v.gases.second;
  v.gas_radius = std::fmax(gas1->diameter, gas2 != nullptr ? gas2->diameter : 0.0) * 1e10 / 2;  // A
}

// n = p / (kB T) first; the mass density needs the molecules of each gas,
// and so the box (settle_box).
void settle_number_density(const StudyOptions& options, StudyValues& v) {
  v.number_density = options.pressure / (kBoltzmann * options.temperature);
}

void settle_mixture_and_density(const StudyOptions& options, StudyValues& v) {
  const GasPreset* gas2 = v.gases.second;
  if (gas2 != nullptr) {
    v.gases.second_count = std::lround(options.second_fraction * static_cast<double>(v.gas_count));
    if (v.gases.second_count < 1 || v.gases.second_count >= v.gas_count) {
      refuse_study("option --mixture: a fraction of " + short_number(options.second_fraction) + " of " +
                   std::to_string(v.gas_count) + " molecules leaves no molecule of one gas; change it or --gas-count");
    }
  }
  const double molecules = static_cast<double>(v.gas_count);
  const double second_count = static_cast<double>(v.gases.second_count);
  const double mean_mass =
      gas2 == nullptr ? v.s1.mass : ((molecules - second_count) * v.s1.mass + second_count * v.s2.mass) / molecules;
  v.density = v.number_density * mean_mass;
}

void settle_contact_distance(const StudyOptions& options, StudyValues& v) {
  double extent = 0;
  for (std::size_t i = 0; i < v.nat; ++i) {
    const Vec3& r = v.body.shifted[i];
    extent = std::fmax(extent, std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) + v.radii[i]);
  }
  v.extent = extent;
  v.contact = extent + v.gas_radius;
  const bool trajectory = options.model == IonModel::trajectory;
  const double rule = trajectory ? round_up_tenth(v.contact * std::pow(1000.0, 0.2)) : round_up_tenth(v.contact);
  v.practdist = rule;
  v.practdist_source =
      trajectory
          ? "ion extent " + short_number(extent) + " A (largest |r_i| + radius_i) plus the gas radius " +
                short_number(v.gas_radius) + " A gives the contact distance r_c = " + short_number(v.contact) +
                " A; the trajectory method starts where the slowest-falling force, the ion-induced dipole (r^-5), "
                "is 1e-3 of its value at r_c: r_c * 1000^(1/5), rounded up to 0.1 A"
          : "ion extent " + short_number(extent) + " A (largest |r_i| + radius_i) plus the gas radius " +
                short_number(v.gas_radius) + " A, rounded up to 0.1 A";
  if (options.practdist) {
    v.practdist = *options.practdist;
    v.practdist_source = "--practdist (the rule would give " + short_number(rule) + " A)";
  }
}

// The edge L of the box of `molecules` at the number density n (m): the
// box is 3L x L x L.
double box_edge(long molecules, double number_density) {
  return std::pow(static_cast<double>(molecules) / number_density / 3, 1.0 / 3);
}

// The box must hold the ion's interaction sphere well away from its walls:
// L >= kBoxPerContact practdist.
bool box_holds(long molecules, double practdist, const StudyValues& v) {
  return !(box_edge(molecules, v.number_density) < kBoxPerContact * (practdist * 1e-10));
}

// The fewest molecules whose box holds a sphere of `practdist` A
// (kMaxGasMolecules + 1 when that is more than the module takes).
long molecules_to_hold(double practdist, const StudyValues& v) {
  const double edge = kBoxPerContact * (practdist * 1e-10);
  const double estimate = std::ceil(3 * v.number_density * (edge * edge * edge) * (1 - 1e-12));
  if (!(estimate <= static_cast<double>(kMaxGasMolecules))) return kMaxGasMolecules + 1;
  long n = std::max(1L, static_cast<long>(estimate));
  while (!box_holds(n, practdist, v)) ++n;
  return n;
}

// The largest practdist (A, a multiple of 0.1) whose sphere the box of
// `molecules` holds.
double largest_held_practdist(long molecules, const StudyValues& v) {
  double tenths = std::floor(box_edge(molecules, v.number_density) / kBoxPerContact * 1e11);
  while (tenths > 0 && !box_holds(molecules, tenths / 10, v)) tenths -= 1;
  return tenths / 10;
}

// The gas count: --gas-count, or the default count raised (to a multiple of
// 100) until the box holds the sphere. When even the largest box cannot
// hold the rule's sphere, the rule's practdist is cut to what that box
// holds, down to kSmallestPractdistPerContact r_c.
void settle_box(const StudyOptions& options, StudyValues& v) {
  const long needed = molecules_to_hold(v.practdist, v);
  const std::string largest = std::to_string(kMaxGasMolecules);
  if (options.gas_count) {
    v.gas_count = *options.gas_count;
    v.gas_count_source = "--gas-count";
    if (box_holds(v.gas_count, v.practdist, v)) return;
    const std::string raise =
        needed <= kMaxGasMolecules ? "raise --gas-count to at least " + std::to_string(needed) + " or " : "";
    refuse_study("the box of " + std::to_string(v.gas_count) + " gas molecules has edges of " +
                 short_number(box_edge(v.gas_count, v.number_density) * 1e10) +
                 " A x 3, too small for the ion's contact distance of " + short_number(v.practdist) + " A (at least " +
                 short_number(kBoxPerContact) + " times that is needed); " + raise + "give a --practdist of at most " +
                 short_number(largest_held_practdist(v.gas_count, v)) + " A (the largest this box holds)");
  }
  if (needed <= kMaxGasMolecules) {
    const long rounded = static_cast<long>(std::ceil(static_cast<double>(needed) / 100) * 100);
    v.gas_count = std::min<long>(std::max(kDefaultGasCount, rounded), kMaxGasMolecules);
    v.gas_count_source = v.gas_count == kDefaultGasCount
                             ? "--gas-count"
                             : "the fewest molecules, rounded up to 100, whose box edge L holds " +
                                   short_number(kBoxPerContact) + " practdist";
    return;
  }
  v.gas_count = kMaxGasMolecules;
  const double held = largest_held_practdist(kMaxGasMolecules, v);
  const double smallest = kSmallestPractdistPerContact * v.contact;
  if (!options.practdist && held >= smallest) {
    v.practdist_source += "; the " + short_number(v.practdist) + " A this gives needs a box of more than " + largest +
                          " molecules, so practdist is the largest the box of " + largest + " holds (its edge L / " +
                          short_number(kBoxPerContact) + ", rounded down to 0.1 A)";
    v.practdist = held;
    v.gas_count_source = "the most the module takes, for the largest sphere";
    return;
  }
  refuse_study("the ion's contact distance of " + short_number(v.practdist) + " A needs a box of more than " + largest +
               " gas molecules, the most there can be (its edge must be at least " + short_number(kBoxPerContact) +
               " times the contact distance); give a --practdist of at most " + short_number(held) +
               " A (the largest the box of " + largest + " holds)");
}

// The field: as given, or a low field that heats the ion by about
// kDefaultFieldHeating of the gas temperature or less. (T_eff - T) / T =
// M v^2 / (3 kB T) (Wannier) with the Mason-Schamp drift v = K E of an ion
// of cross section pi r_c^2, r_c the contact distance; the heating goes as
// E^2 / Omega^2, so half the 1% bound is kept in hand for an ion whose
// cross section lies below pi r_c^2 (down to 1/sqrt(2) of it). Rounded down
// to 1, 2 or 5 times a power of ten.
void settle_field(const StudyOptions& options, StudyValues& v) {
  if (options.field) {
    v.reduced_field = 0;
    v.field = *options.field;
    v.field_source = "--field";
  } else if (options.reduced_field) {
    v.reduced_field = *options.reduced_field;
    v.field_source = "--reduced-field";
  } else {
    const double ion_mass = v.body.mass;
    const double gas_mass = v.gases.second == nullptr ? v.s1.mass : std::fmin(v.s1.mass, v.s2.mass);
    const double mu = (ion_mass * gas_mass) / (ion_mass + gas_mass);
    const double kT = kBoltzmann * options.temperature;
    const double r_c = v.contact * 1e-10;
    const double omega = kPi * (r_c * r_c);
    const double q = v.charge_state * kElementaryCharge;
    const double mobility_times_n = (((3 * q) / 16) * std::sqrt((2 * kPi) / (mu * kT))) / omega;  // 1/(V m s)
    const double drift = std::sqrt((kDefaultFieldHeating * 3 * kT) / ion_mass);                   // m/s
    const double heated_reduced_field = (drift / mobility_times_n) / kTownsend;                   // Td
    v.reduced_field = round_down_125(heated_reduced_field);
    v.field_source = "low field: E/N = " + short_number(heated_reduced_field) + " Td heats the ion by " +
                     short_number(100 * kDefaultFieldHeating) +
                     "% (Wannier, (T_eff - T)/T = M v^2/(3 kB T), with the Mason-Schamp drift v of an ion of "
                     "cross section pi r_c^2 = " +
                     short_number(1e20 * omega) +
                     " A^2 and the lightest gas molecule), rounded down to 1, 2 or 5 times a power of ten";
  }
  if (!options.field) v.field = v.reduced_field * kTownsend * v.number_density;  // V/m
  v.E_0 = v.charge_state * v.field;
}

// Time scales of an encounter.
void settle_time_steps(const StudyOptions& options, StudyValues& v) {
  const bool mixture = v.gases.second != nullptr;
  const double ion_mass = v.body.mass;
  auto reduced = [&](double m) { return ion_mass * m / (ion_mass + m); };
  const double mu_light = !mixture ? reduced(v.s1.mass) : std::fmin(reduced(v.s1.mass), reduced(v.s2.mass));
  const double mu_heavy = !mixture ? reduced(v.s1.mass) : std::fmax(reduced(v.s1.mass), reduced(v.s2.mass));
  const double kT = kBoltzmann * options.temperature;
  v.v_fast = 4 * std::sqrt(kT / mu_light);
  v.v_slow = 0.25 * std::sqrt(kT / mu_heavy);
  v.v_mean = std::sqrt(8 * kT / (kPi * mu_light));
  double length = 0;
  if (options.model == IonModel::trajectory) {
    length = v.s1.sigma_min;
    if (mixture) length = std::fmin(length, v.s2.sigma_min);
    v.length_source = "the smallest Lennard-Jones sigma";
  } else {
    for (std::size_t i = 0; i < v.nat; ++i) {
      const double c = v.radii[i] + v.gas_radius;
      length = length == 0 ? c : std::fmin(length, c);
    }
    v.length_source = "the smallest atom-gas contact distance";
    if (!(length > 0)) length = v.gas_radius;
  }
  const double D = v.practdist * 1e-10;
  v.timestep2 = round_down_125(length * 1e-10 / (30 * v.v_fast));
  v.t_step_multi = 50 * v.timestep2;
  v.t_finalb = round_up_125(2 * D / v.v_slow);
  v.multmax = std::fmax(2, std::ceil(10 * v.number_density * (4.0 / 3) * kPi * D * D * D));
  v.maxvel = round_up_125(50 * v.v_mean);
  // An encounter of the trajectory method must end within the flight step it
  // began in: it lasts up to about t_finalb (longer while molecules join),
  // and a contact that outlasts what is left of the step leaves a negative
  // carry; below minus one step the copy never advances again.
  v.timestep = kFlightStep;
  v.timestep_source = "the flight step";
  if (options.model == IonModel::trajectory) {
    const double holding = round_up_125(kStepPerEncounterBudget * v.t_finalb);
    if (holding > kFlightStep) {
      v.timestep = holding;
      v.timestep_source = short_number(kStepPerEncounterBudget) + " t_finalb rounded up to 1-2-5 (longer than " +
                          short_number(kFlightStep) + " s), so that an encounter ends within its flight step";
    }
  }
  v.steps = options.steps.value_or(kDefaultSteps);
  v.steps_source = options.steps ? "--steps" : "default";
  if (options.time_ns) {
    // In range: the option checks refuse a longer time.
    v.steps = static_cast<long>(flight_steps_of(*options.time_ns, v.timestep));
    if (v.steps < 1) v.steps = 1;
    v.steps_source = "--time " + short_number(*options.time_ns) + " ns / flight step, rounded up";
  } else if (!options.steps && v.timestep != kFlightStep) {
    // The default simulated time stays that of the default steps of kFlightStep.
    v.steps = static_cast<long>(flight_steps_of(kDefaultSteps * kFlightStep * 1e9, v.timestep));
    v.steps_source = "default " + short_number(kDefaultSteps * kFlightStep * 1e9) + " ns / flight step";
  }
}

void settle_inertia(StudyValues& v) {
  v.inertia = v.body.inertia;
  v.inverse = v.body.inverse;
  v.inertia_source = "I_m = sum m_i (|r_i|^2 1 - r_i r_i') in kg m^2 about the centre of mass, I_minvc its inverse";
  if (v.body.singular) {
    // Sphere mode does not turn the ion; a solid sphere of the ion's extent
    // keeps the tensors regular.
    const double moment = 0.4 * v.body.mass * (v.extent * 1e-10) * (v.extent * 1e-10);
    v.inertia = {moment, 0, 0, 0, moment, 0, 0, 0, moment};
    v.inverse = {1 / moment, 0, 0, 0, 1 / moment, 0, 0, 0, 1 / moment};
    v.inertia_source =
        "the atoms' tensor is singular; sphere mode does not turn the ion, so I_m = 0.4 m_w "
        "extent^2 on the diagonal (a solid sphere) and I_minvc its inverse";
  }
}

}  // namespace

void derive_scales(const StudyOptions& options, StudyValues& v) {
  settle_gas(v);
  settle_number_density(options, v);
  settle_contact_distance(options, v);
  settle_box(options, v);
  settle_mixture_and_density(options, v);
  settle_field(options, v);
  settle_time_steps(options, v);
  settle_inertia(v);
}

}  // namespace quorvant::study
