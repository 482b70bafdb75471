// Building the 53 inputs of a study from a structure and conditions.

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "io/rigid_body.hpp"
#include "io/study.hpp"
#include "io/study_rules.hpp"
#include "numerics/constants.hpp"
#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant::io {

// The trailing return serves a value outside the enumerators. The names go into messages, notes
// and the description.
const char* model_name(IonModel model) {
  switch (model) {
    case IonModel::sphere: return "sphere";
    case IonModel::hard_sphere: return "hard-sphere";
    case IonModel::trajectory: return "trajectory";
  }
  return "?";
}

namespace {


// Being noreturn, it ends the caller's path, and later lines count on that: gas1, for one, is
// dereferenced without a further test once its null check has passed.
[[noreturn]] void bad(const std::string& message) { host_raise_error(kBadInputIdentifier, message); }

// Six significant digits, for messages and the description only; the inputs are stored as full
// doubles. 0.000123456789 becomes 0.000123457.
std::string g(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.6g", x);
  return buffer;
}

// The condition is the negation of what is wanted, so NaN fails it as well as zero, negative and
// infinite values.
void require_positive(const char* option, double value, const char* unit) {
  if (!(std::isfinite(value) && value > 0)) {
    bad(std::string("option ") + option + " must be a positive, finite number of " + unit + " (it is " + g(value) +
        ")");
  }
}

// One gas seen by this ion. The entries of first and second follow the order of the structure's
// atoms, because they become columns beside the atom table; an atom without values must therefore
// still take a place.
struct Species {
  const GasPreset* preset = nullptr;
  double mass = 0;                    // kg
  std::vector<double> first, second;  // per atom
  double dipole = 0;                  // Force_const
  double sigma_min = 0;               // smallest sigma over the atoms, A (0 without Lennard-Jones values)
};

// A simulated time in flight steps, rounded up.
double flight_steps_of(double time_ns) { return std::ceil(time_ns * 1e-9 / kFlightStep - 1e-9); }

MatrixValue column(const std::vector<double>& values) {
  return MatrixValue{static_cast<std::int64_t>(values.size()), 1, values};
}

// One row of n equal entries, for the inputs that hold one value per gas molecule.
MatrixValue row_of(std::int64_t n, double value) {
  return MatrixValue{1, n, std::vector<double>(static_cast<std::size_t>(n), value)};
}

// The nine numbers are copied flat. Both matrices passed in, the inertia tensor and its inverse,
// are symmetric, so row order and column order give the same matrix.
MatrixValue mat3(const Mat3& a) { return MatrixValue{3, 3, std::vector<double>(a.begin(), a.end())}; }

// Elements appear in the order in which the structure first names them, and a count of 1 is left
// out: atoms C, H, H, O give CH2O. The subscript creates a count of 0 for a new element, which is
// how the first sighting is recognised.
std::string element_summary(const Structure& structure) {
  std::map<std::string, int> counts;
  std::vector<std::string> order;
  for (const StructureAtom& atom : structure.atoms) {
    if (counts[atom.element]++ == 0) order.push_back(atom.element);
  }
  std::string text;
  for (const std::string& e : order) text += e + (counts[e] > 1 ? std::to_string(counts[e]) : "");
  return text;
}

// Lennard-Jones coefficients of every atom against one gas. In the
// trajectory method a missing entry is an error; the other models do not read
// them and get zeros.
Species build_species(const GasPreset& gas, const Structure& structure, const StudyOptions& options,
                      std::vector<std::string>& notes) {
  Species s;
  s.preset = &gas;
  s.mass = gas.mass_u * kAtomicMassUnit;
  // The constant is divided by the mass of this gas's molecule, so it belongs to one species and
  // cannot be shared between the two gases of a mixture.
  s.dipole = dipole_constant(gas.polarisability, s.mass);
  std::vector<std::string> missing;
  for (const StructureAtom& atom : structure.atoms) {
    const std::optional<LennardJones> lj = find_lennard_jones(options.lennard_jones, atom.element, gas.name);
    if (!lj) {
      // Each element is listed once however many atoms lack values, so the message stays short.
      // The zeros pushed below keep both vectors as long as the atom list.
      bool listed = false;
      for (const std::string& m : missing) listed = listed || m == atom.element;
      if (!listed) missing.push_back(atom.element);
      s.first.push_back(0);
      s.second.push_back(0);
      continue;
    }
    s.first.push_back(lj_first_factor(*lj));
    s.second.push_back(lj_second_factor(*lj));
    // Here 0 means that no sigma has been seen yet; a plain minimum starting from 0 would stay at
    // 0.
    s.sigma_min = s.sigma_min == 0 ? lj->sigma : std::fmin(s.sigma_min, lj->sigma);
  }
  if (!missing.empty()) {
    std::string list;
    for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
    if (options.model == IonModel::trajectory) {
      bad("no Lennard-Jones values for element " + list + " against " + gas.name + " (" +
          options.lennard_jones_source + "); give them with --lj FILE (CSV lines element,gas,epsilon_J,sigma_A)");
    }
    notes.push_back("no Lennard-Jones values for " + list + " against " + std::string(gas.name) +
                    "; their coefficients are 0 (the " + model_name(options.model) + " model does not read them)");
    // A minimum over only some of the atoms would mislead, so it is withdrawn. Only the models
    // that take their length scale from contact distances get this far with gaps.
    s.sigma_min = 0;
  }
  return s;
}

}  // namespace

// Options are checked first, then charges, rigid body, radii and gases are derived. From these
// follow the contact distance, the box test and the time scales, each using the values before it.
// The calls to bad all come before the first input is set. The description at the end is put
// together from the same variables that filled the inputs, so a changed formula also needs its
// wording changed there.
PreparedStudy prepare_study(const Structure& structure, const StudyOptions& options) {
  PreparedStudy out;
  std::vector<std::string>& notes = out.notes;

  // Conditions.
  require_positive("--temperature", options.temperature, "kelvin");
  require_positive("--pressure", options.pressure, "pascal");
  // With neither option given, the default reduced field applies further down.
  if (options.reduced_field && options.field) bad("give either --reduced-field or --field, not both");
  if (options.reduced_field) require_positive("--reduced-field", *options.reduced_field, "townsend");
  if (options.field) require_positive("--field", *options.field, "V/m");
  if (options.gas_count < 1 || options.gas_count > kMaxGasMolecules) {
    bad("option --gas-count must lie between 1 and " + std::to_string(kMaxGasMolecules) + " (it is " +
        std::to_string(options.gas_count) + ")");
  }
  if (options.copies < 1 || options.copies > kMaxCopies) {
    bad("option --copies must lie between 1 and " + std::to_string(kMaxCopies) + " (it is " +
        std::to_string(options.copies) + ")");
  }
  if (options.steps && options.time_ns) bad("give either --steps or --time, not both");
  if (options.steps && (*options.steps < 1 || *options.steps > kMaxSteps)) {
    bad("option --steps must lie between 1 and " + std::to_string(kMaxSteps) + " (it is " +
        std::to_string(*options.steps) + ")");
  }
  if (options.time_ns) {
    require_positive("--time", *options.time_ns, "nanoseconds");
    // Checked before the count becomes an integer: a cast of a double out of
    // range has no defined result.
    if (flight_steps_of(*options.time_ns) > static_cast<double>(kMaxSteps)) {
      bad("option --time " + g(*options.time_ns) + " ns needs " + g(flight_steps_of(*options.time_ns)) +
          " flight steps of 1e-10 s, more than the " + std::to_string(kMaxSteps) + " that --steps allows; give a "
          "shorter --time");
    }
  }
  if (!std::isfinite(options.seed)) bad("option --seed must be finite");
  if (options.practdist) require_positive("--practdist", *options.practdist, "angstrom");
  const GasPreset* gas1 = find_gas(options.gas);
  if (gas1 == nullptr) bad("unknown gas '" + options.gas + "' (option --gas: He or N2)");
  const GasPreset* gas2 = nullptr;
  long second_count = 0;
  if (!options.second_gas.empty()) {
    gas2 = find_gas(options.second_gas);
    if (gas2 == nullptr) bad("unknown gas '" + options.second_gas + "' in option --mixture (He or N2)");
    // Both ends are excluded because 0 or 1 would be a single gas, and the negated form also
    // catches NaN.
    if (!(options.second_fraction > 0 && options.second_fraction < 1)) {
      bad("the fraction in option --mixture must lie strictly between 0 and 1 (it is " +
          g(options.second_fraction) + ")");
    }
    // The fraction becomes a whole number of molecules, and the rounding can empty either gas. Of
    // 40 molecules, 0.3 gives 12, while 0.01 gives 0 and 0.99 gives 40, which the next test
    // refuses.
    second_count = std::lround(options.second_fraction * static_cast<double>(options.gas_count));
    if (second_count < 1 || second_count >= options.gas_count) {
      bad("option --mixture: a fraction of " + g(options.second_fraction) + " of " +
          std::to_string(options.gas_count) + " molecules leaves no molecule of one gas; change it or --gas-count");
    }
  }
  // True for the two models that treat the ion as a rotating body of atoms. It decides both the
  // refusal of a singular inertia tensor and the value of "caller".
  const bool molecular = options.model != IonModel::sphere;
  const std::size_t nat = structure.atoms.size();
  if (nat == 0) bad(structure.source + ": no atoms");

  // Charges.
  std::vector<double> charges(nat);
  double total_charge = 0;
  std::string charge_source;
  if (structure.has_charges) {
    for (std::size_t i = 0; i < nat; ++i) {
      charges[i] = structure.atoms[i].charge;
      total_charge += charges[i];
    }
    charge_source = "partial charges from " + structure.source;
    // The tolerance leaves room for partial charges rounded in the file: a sum of 0.9996 agrees
    // with --charge 1, a sum of 0.998 does not. When the option is absent the file's sum stands.
    if (options.charge && std::fabs(total_charge - *options.charge) > 1e-3) {
      bad("the charges in " + structure.source + " sum to " + g(total_charge) + " but --charge says " +
          g(*options.charge));
    }
  } else {
    if (!options.charge) {
      bad(structure.source + " gives no charges: give the ion's total charge with --charge Z (spread evenly over "
                             "the atoms)");
    }
    if (!std::isfinite(*options.charge)) bad("option --charge must be finite");
    // A charge of 2 on 8 atoms gives 0.25 each. The total is then summed from these shares, so it
    // describes the column that is actually written.
    for (std::size_t i = 0; i < nat; ++i) charges[i] = *options.charge / static_cast<double>(nat);
    for (double q : charges) total_charge += q;
    charge_source = "no charges in " + structure.source + ": --charge " + g(*options.charge) +
                    " spread evenly, " + g(*options.charge / static_cast<double>(nat)) + " per atom";
  }
  if (std::fabs(total_charge) < 1e-9) {
    bad("the ion's total charge is 0; the charge centre that the field torque acts on is not defined");
  }
  // The field force pushes the ion with one elementary charge, so the field
  // an ion of charge z feels is given as E_0 = |z| E; z is the total charge
  // rounded, as the run summary takes it (0 counts as 1).
  const double rounded_charge = std::round(total_charge);
  // A total of -2 gives 2, and 0.4 rounds to 0 and so gives 1. The sign is dropped here; it
  // remains in the partial charges.
  const double charge_state = rounded_charge == 0 ? 1 : std::fabs(rounded_charge);
  // The comparison is with +1, so an ion of charge -1 also gets the note although its factor is 1.
  if (std::fabs(total_charge - 1) > 1e-3) {
    notes.push_back("total charge " + g(total_charge) + ": the field force drives the ion with one elementary "
                    "charge, so E_0 is |z| = " + g(charge_state) + " times the field; the partial charges enter "
                    "the dipole print, the field torque's lever and the ion-induced-dipole force");
  }
  out.total_charge = total_charge;

  // Rigid body.
  std::vector<double> masses(nat);
  std::vector<Vec3> positions(nat);
  for (std::size_t i = 0; i < nat; ++i) {
    masses[i] = find_element(structure.atoms[i].element)->atomic_weight;
    positions[i] = {structure.atoms[i].x, structure.atoms[i].y, structure.atoms[i].z};
  }
  // The returned coordinates are relative to the centre of mass and still in angstrom, while the
  // mass is in kg and the tensor in kg m^2. Later steps use body.shifted, not the structure's own
  // coordinates.
  const RigidBody body = rigid_body(masses, positions);
  // Atoms on one line have no moment about that line, so the tensor has no inverse. Sphere mode is
  // let through and receives a substitute tensor when the inputs are set.
  if (body.singular && molecular) {
    bad("the inertia tensor of " + structure.source + " is singular (" +
        (nat == 1 ? std::string("a single atom") : std::string("a linear ion")) +
        "): the rigid rotating ion of the " + model_name(options.model) +
        " model needs three non-zero principal moments; use --model sphere");
  }

  // Radii.
  std::vector<double> radii(nat);
  std::string radius_source;
  if (structure.has_radii) {
    for (std::size_t i = 0; i < nat; ++i) radii[i] = structure.atoms[i].radius;
    radius_source = "radii from " + structure.source;
  } else {
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < nat; ++i) {
      radii[i] = find_element(structure.atoms[i].element)->hard_sphere_radius;
      // A radius of 0 in the element table marks an element without one.
      if (radii[i] == 0) missing.push_back(structure.atoms[i].element);
    }
    radius_source = "van der Waals radii of the element table";
    if (!missing.empty()) {
      // The hard-sphere models take their length scale from the radii and cannot go on with a gap.
      // In the trajectory model the 0 stays in column 4 and also counts as 0 in the ion's extent
      // below.
      if (options.model != IonModel::trajectory) {
        bad("the element table has no hard-sphere radius for " + missing.front() + " (needed by the " +
            model_name(options.model) + " model); give the radii in a PQR file");
      }
      notes.push_back("no hard-sphere radius for " + missing.front() + "; column 4 is 0 there (the trajectory "
                      "method does not read it)");
    }
  }

  // Gas species.
  const Species s1 = build_species(*gas1, structure, options, notes);
  // Without a mixture s2 keeps its defaults, and a new use of it must be guarded by gas2 or by
  // second_count as the present ones are.
  Species s2;
  if (gas2 != nullptr) s2 = build_species(*gas2, structure, options, notes);
  const long N = options.gas_count;
  const double molecules = static_cast<double>(N);
  // The mean is weighted by the whole molecules, not by the requested fraction. With 25 of 100
  // molecules at 28 u and the rest at 4 u it is (75 * 4 + 25 * 28) / 100 = 10 u.
  const double mean_mass =
      gas2 == nullptr ? s1.mass : ((molecules - second_count) * s1.mass + second_count * s2.mass) / molecules;
  // Ideal gas law, n = p / (kB T). At 101325 Pa and 298 K, with kB = 1.38e-23 J/K, n is about
  // 2.46e25 per m^3.
  const double number_density = options.pressure / (kBoltzmann * options.temperature);
  const double density = number_density * mean_mass;
  const double reduced_field = options.field ? 0 : options.reduced_field.value_or(kDefaultReducedField);
  // One townsend is 1e-21 V m^2, so 2 Td at n = 2.46e25 per m^3 is about 4.9e4 V/m. A field given
  // directly does not depend on the density.
  const double field = options.field ? *options.field : reduced_field * kTownsend * number_density;  // V/m
  const double E_0 = charge_state * field;
  // Diameters are in metres and this radius is in angstrom, to match the atom radii: 2.8e-10 m
  // gives 1.4. In a mixture the larger gas counts, so the contact distance covers both.
  const double gas_radius =
      std::fmax(gas1->diameter, gas2 != nullptr ? gas2->diameter : 0.0) * 1e10 / 2;  // A

  // Contact distance.
  double extent = 0;
  // The farthest surface point counts, not the farthest atom centre: a large atom slightly nearer
  // the centre of mass can set the extent.
  for (std::size_t i = 0; i < nat; ++i) {
    const Vec3& r = body.shifted[i];
    extent = std::fmax(extent, std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) + radii[i]);
  }
  const double contact = extent + gas_radius;
  // The power is about 3.98, since a force falling as r^-5 drops to 1/1000 when r grows by
  // 1000^(1/5). A contact distance of 10.04 A thus gives 10.1 A for the hard-sphere and sphere
  // models and 40 A for the trajectory model.
  double practdist = options.model == IonModel::trajectory ? round_up_tenth(contact * std::pow(1000.0, 0.2))
                                                           : round_up_tenth(contact);
  std::string practdist_source =
      options.model == IonModel::trajectory
          ? "ion extent " + g(extent) + " A (largest |r_i| + radius_i) plus the gas radius " + g(gas_radius) +
                " A gives the contact distance r_c = " + g(contact) + " A; the trajectory method starts where "
                "the slowest-falling force, the ion-induced dipole (r^-5), is 1e-3 of its value at r_c: r_c * "
                "1000^(1/5), rounded up to 0.1 A"
          : "ion extent " + g(extent) + " A (largest |r_i| + radius_i) plus the gas radius " + g(gas_radius) +
                " A, rounded up to 0.1 A";
  // The option replaces the rule's value, and D, the box test, t_finalb and multmax below all
  // follow the replacement. The rule is worked out again only to report it.
  if (options.practdist) {
    practdist = *options.practdist;
    practdist_source = "--practdist (the rule would give " +
                       g(options.model == IonModel::trajectory ? round_up_tenth(contact * std::pow(1000.0, 0.2))
                                                               : round_up_tenth(contact)) +
                       " A)";
  }
  const double D = practdist * 1e-10;

  // The box must hold the ion's interaction sphere well away from its walls.
  const double box_side = std::pow(molecules / number_density / 3, 1.0 / 3);  // m
  // The volume N/n is shared as 3 s^3, so s is the cube root of N/(3n). With 300 molecules at
  // 2.46e25 per m^3, s is about 160 A, which allows a contact distance of up to about 40 A.
  // Raising the pressure shrinks the box, and the edge grows only with the cube root of the
  // molecule count.
  if (box_side < 4 * D) {
    bad("the box of " + std::to_string(N) + " gas molecules has edges of " + g(box_side * 1e10) + " A x 3, too "
        "small for the ion's contact distance of " + g(practdist) + " A (at least 4 times that is needed); raise "
        "--gas-count");
  }

  // Time scales of an encounter.
  const double ion_mass = body.mass;
  auto reduced = [&](double m) { return ion_mass * m / (ion_mass + m); };
  // The lightest pair moves fastest and the heaviest slowest, so in a mixture the short step is
  // set by one gas and the long time limit by the other. With a single gas the two reduced masses
  // are equal.
  const double mu_light = gas2 == nullptr ? reduced(s1.mass) : std::fmin(reduced(s1.mass), reduced(s2.mass));
  const double mu_heavy = gas2 == nullptr ? reduced(s1.mass) : std::fmax(reduced(s1.mass), reduced(s2.mass));
  const double kT = kBoltzmann * options.temperature;
  // The factors 4 and 0.25 stretch the thermal speed both ways: a step chosen at v_fast still
  // resolves quick encounters, and a limit chosen at v_slow leaves slow ones time to finish.
  const double v_fast = 4 * std::sqrt(kT / mu_light);
  const double v_slow = 0.25 * std::sqrt(kT / mu_heavy);
  const double v_mean = std::sqrt(8 * kT / (kPi * mu_light));
  double length = 0;
  std::string length_source;
  if (options.model == IonModel::trajectory) {
    // build_species has already refused gaps for this model, so each sigma_min is a minimum over
    // all atoms.
    length = s1.sigma_min;
    if (gas2 != nullptr) length = std::fmin(length, s2.sigma_min);
    length_source = "the smallest Lennard-Jones sigma";
  } else {
    for (std::size_t i = 0; i < nat; ++i) {
      const double c = radii[i] + gas_radius;
      // The gas radius is the larger one in a mixture, so the shortest distance comes from the
      // atom with the smallest radius.
      length = length == 0 ? c : std::fmin(length, c);
    }
    length_source = "the smallest atom-gas contact distance";
    if (!(length > 0)) length = gas_radius;
  }
  // Rounding down keeps the step at or below a thirtieth of the crossing time. For a length of 2.5
  // A at 2400 m/s the quotient is 3.47e-15 s, which becomes 2e-15 s, and t_step_multi is then
  // 1e-13 s.
  const double timestep2 = round_down_125(length * 1e-10 / (30 * v_fast));
  const double t_step_multi = 50 * timestep2;
  // Rounding goes up here because this is a limit that should not cut an encounter short. With D =
  // 40 A and 150 m/s, 8e-9 m takes 5.3e-11 s, which becomes 1e-10 s.
  const double t_finalb = round_up_125(2 * D / v_slow);
  // The expected number of molecules in a sphere of radius D, times ten. For D = 4e-9 m and n =
  // 2.46e25 per m^3 the mean is about 6.6, giving 66. In a thin gas the product can fall below 2,
  // and the floor of 2 then applies.
  const double multmax = std::fmax(2, std::ceil(10 * number_density * (4.0 / 3) * kPi * D * D * D));
  const double maxvel = round_up_125(50 * v_mean);
  long steps = options.steps.value_or(kDefaultSteps);
  std::string steps_source = options.steps ? "--steps" : "default";
  if (options.time_ns) {
    // The cast is in range because the count was compared with kMaxSteps above. Taking 1e-9 off
    // before rounding up keeps floating-point noise from adding a step: 1 ns at 1e-10 s per step
    // gives 10 and 1.01 ns gives 11.
    steps = static_cast<long>(flight_steps_of(*options.time_ns));
    // A very short time can round to 0 after that subtraction, and a run needs at least one step.
    if (steps < 1) steps = 1;
    steps_source = "--time " + g(*options.time_ns) + " ns / flight step, rounded up";
  }

  // The inputs.
  OwnedParameters p = copy_parameters(ParameterRecord{});
  const double copies = static_cast<double>(options.copies);
  set_scalar_input(p, "caller", molecular ? 1 : 0);
  set_scalar_input(p, "m_w", body.mass);
  // This count must equal the number of rows of Particlevpar and collisionguest below; all three
  // come from options.copies.
  set_scalar_input(p, "threadc", copies);
  MatrixValue atoms{static_cast<std::int64_t>(nat), 5, std::vector<double>(nat * 5)};
  // Matrices are stored column by column, so row i of column c lies at i + c * nat. With 3 atoms,
  // the charge of the second one (i = 1) is at 1 + 4 * 3 = 13. The first four columns are in
  // angstrom.
  for (std::size_t i = 0; i < nat; ++i) {
    atoms.data[i] = body.shifted[i][0];
    atoms.data[i + nat] = body.shifted[i][1];
    atoms.data[i + 2 * nat] = body.shifted[i][2];
    atoms.data[i + 3 * nat] = radii[i];
    atoms.data[i + 4 * nat] = charges[i];
  }
  set_matrix_input(p, "DATA_atomsr", atoms);
  Mat3 inertia = body.inertia, inverse = body.inverse;
  std::string inertia_source = "I_m = sum m_i (|r_i|^2 1 - r_i r_i') in kg m^2 about the centre of mass, I_minvc its "
                               "inverse";
  if (body.singular) {
    // Sphere mode does not turn the ion; a solid sphere of the ion's extent
    // keeps the tensors regular.
    const double moment = 0.4 * body.mass * (extent * 1e-10) * (extent * 1e-10);
    // A solid sphere has the moment 2/5 m r^2 about each axis, with the extent converted to
    // metres. The matrix is diagonal, so its inverse is just the reciprocals.
    inertia = {moment, 0, 0, 0, moment, 0, 0, 0, moment};
    inverse = {1 / moment, 0, 0, 0, 1 / moment, 0, 0, 0, 1 / moment};
    inertia_source = "the atoms' tensor is singular; sphere mode does not turn the ion, so I_m = 0.4 m_w extent^2 "
                     "on the diagonal (a solid sphere) and I_minvc its inverse";
  }
  set_matrix_input(p, "I_minvc", mat3(inverse));
  set_scalar_input(p, "T", options.temperature);
  // The second gas takes the first second_count places and the first gas the rest. "ninteger"
  // below carries the same count and tells where the change lies, so neither the order nor the
  // count may be altered alone. With 10 molecules, 3 of them the second gas, entries 0 to 2 hold
  // its mass.
  MatrixValue gas_masses = row_of(N, s1.mass);
  for (long j = 0; j < second_count; ++j) gas_masses.data[static_cast<std::size_t>(j)] = s2.mass;
  set_matrix_input(p, "m", gas_masses);
  // In a mixture mg and dia still describe the first gas only, and Force_const below is likewise
  // the constant made with that gas's mass.
  set_scalar_input(p, "mg", s1.mass);
  set_scalar_input(p, "dia", gas1->diameter);
  set_scalar_input(p, "omegax", 0);
  set_scalar_input(p, "omegay", 0);
  set_scalar_input(p, "omegaz", 0);
  // A number of steps despite its name: 1000 stands for 1000 flight steps of 1e-10 s, or 1e-7 s.
  set_scalar_input(p, "ttotal", static_cast<double>(steps));
  // Zero holds only because DATA_atomsr was filled from the shifted coordinates; writing the
  // structure's own coordinates there would break the pairing.
  set_matrix_input(p, "center_of_mass", MatrixValue{1, 3, {0, 0, 0}});
  set_scalar_input(p, "density", density);
  set_matrix_input(p, "x_x", MatrixValue{0, 3, {}});
  set_scalar_input(p, "enldom", 1);
  set_scalar_input(p, "velguess", 0);
  set_matrix_input(p, "Particlevpar", MatrixValue{options.copies, 3, std::vector<double>(
                                                                         static_cast<std::size_t>(options.copies) * 3)});
  set_matrix_input(p, "collisionguest",
                   MatrixValue{options.copies, 1, std::vector<double>(static_cast<std::size_t>(options.copies))});
  set_scalar_input(p, "seed", options.seed);
  set_scalar_input(p, "enhance", 1);
  set_matrix_input(p, "I_m", mat3(inertia));
  set_matrix_input(p, "few", row_of(N, 1));
  set_scalar_input(p, "E_0", E_0);
  set_matrix_input(p, "firstfactor", column(s1.first));
  set_matrix_input(p, "secondfactor", column(s1.second));
  set_matrix_input(p, "colorvector", MatrixValue{1, 1, {0}});
  set_matrix_input(p, "charge_value", column(charges));
  set_scalar_input(p, "Force_const", s1.dipole);
  // Passed in angstrom, like the atom table; D is the same distance in metres and serves only the
  // formulas above.
  set_scalar_input(p, "practdist", practdist);
  set_scalar_input(p, "stay_in_box", 1);
  set_scalar_input(p, "t_finalb", t_finalb);
  // Without a second gas the three inputs for it hold zeros, the two columns shrunk to a single
  // entry, and "mixture" is 0.
  set_matrix_input(p, "firstfactorb", gas2 != nullptr ? column(s2.first) : MatrixValue{1, 1, {0}});
  set_matrix_input(p, "secondfactorb", gas2 != nullptr ? column(s2.second) : MatrixValue{1, 1, {0}});
  set_scalar_input(p, "Force_constb", gas2 != nullptr ? s2.dipole : 0);
  set_scalar_input(p, "mixture", gas2 != nullptr ? 1 : 0);
  set_scalar_input(p, "ninteger", static_cast<double>(second_count));
  // Together with "caller" this encodes the model: sphere is caller 0 and EHSS 1, hard-sphere is 1
  // and 1, trajectory is 1 and 0.
  set_scalar_input(p, "EHSS", options.model == IonModel::trajectory ? 0 : 1);
  set_scalar_input(p, "multmax", multmax);
  set_scalar_input(p, "maxvel", maxvel);
  set_scalar_input(p, "t_step_multi", t_step_multi);
  set_scalar_input(p, "vgas", 0);
  set_scalar_input(p, "Twave", 0);
  set_matrix_input(p, "Efieldmatrix", MatrixValue{0, 0, {}});
  set_scalar_input(p, "totalspace", 1);
  set_scalar_input(p, "totaltime", 1);
  set_scalar_input(p, "frequency", 0);
  set_scalar_input(p, "wavelength", 1);
  // The same constant turned --time into a step count, so ttotal times timestep covers the
  // requested time.
  set_scalar_input(p, "timestep", kFlightStep);
  set_scalar_input(p, "timestep2", timestep2);
  set_scalar_input(p, "to_surface", 1);
  set_scalar_input(p, "velpotincrease", 1);

  // Where every value comes from.
  std::string d = "Prepared by: " + options.command + ". ";
  d += "Ion: " + element_summary(structure) + " from " + structure.source + " (" + format_name(structure.format) +
       ", " + std::to_string(nat) + " atoms), " + model_name(options.model) + " model (caller = " +
       (molecular ? "1" : "0") + ", EHSS = " + (options.model == IonModel::trajectory ? "0" : "1") + "). ";
  d += "m_w = sum of standard atomic weights (2021 conventional values) = " + g(body.mass / kAtomicMassUnit) +
       " u = " + g(body.mass) + " kg, 1 u = 1.66053906660e-27 kg. ";
  d += "DATA_atomsr: coordinates shifted by minus the centre of mass (" + g(body.centre[0]) + ", " +
       g(body.centre[1]) + ", " + g(body.centre[2]) + ") A, so center_of_mass = (0, 0, 0) and the rotation turns "
       "the atoms about the origin; column 4: " + radius_source + "; column 5 and charge_value: " + charge_source +
       "; total charge " + g(total_charge) + " e. " + inertia_source + ". ";
  // The mass is printed in both u and kg, and the stored diameter in metres is converted to
  // angstrom for the text.
  auto gas_text = [&](const Species& s) {
    return std::string(s.preset->name) + " (" + g(s.preset->mass_u) + " u = " + g(s.mass) +
           " kg, polarisability volume " + g(s.preset->polarisability) + " A^3, hard-sphere diameter " +
           g(s.preset->diameter * 1e10) + " A)";
  };
  d += "Gas: " + gas_text(s1);
  if (gas2 != nullptr) {
    d += " with " + std::to_string(second_count) + " of the " + std::to_string(N) + " molecules " + gas_text(s2) +
         " (mixture = 1, ninteger = " + std::to_string(second_count) + ", m(1..ninteger) the second gas's mass)";
  }
  d += "; mg and dia from the preset of " + std::string(gas1->name) + "; box of " + std::to_string(N) +
       " molecules (few all 1, --gas-count); T = " + g(options.temperature) + " K, p = " + g(options.pressure) +
       " Pa: number density n = p/(kB T) = " + g(number_density) + " m^-3 with kB = 1.38e-23 J/K (the "
       "simulation's constant), density = n * mean molecule mass = " + g(density) + " kg/m^3. ";
  // The two forms mirror how the field was derived. reduced_field is 0 when --field was given, so
  // it may be printed only in the second form.
  d += options.field ? "E_0 = |z| * --field = " + g(charge_state) + " * " + g(field) + " = " + g(E_0) + " V/m"
                     : "E_0 = |z| * E/N * 1e-21 V m^2 * n = " + g(charge_state) + " * " + g(reduced_field) +
                           " Td * 1e-21 V m^2 * n = " + g(E_0) + " V/m";
  d += " (z the total charge rounded; the field force pushes the ion with one elementary charge). ";
  d += "Force field: firstfactor = 24 eps sigma^6 and secondfactor = 48 eps sigma^12 per atom with sigma in m "
       "(the pair force (A/r^8 - B/r^14) d is -dV/dr of V = 4 eps ((sigma/r)^12 - (sigma/r)^6), zero at "
       "2^(1/6) sigma), Lennard-Jones values from the " + options.lennard_jones_source +
       "; Force_const = alpha e^2/(4 pi eps0 mg) = " + g(s1.dipole) + " J m^4/kg with e = 1.602e-19 C, "
       "1/(4 pi eps0) = 8.9875517923e9 N m^2/C^2";
  if (gas2 != nullptr) d += "; firstfactorb, secondfactorb and Force_constb (" + g(s2.dipole) + ") the same for " +
                            std::string(gas2->name);
  d += ". practdist = " + g(practdist) + " A: " + practdist_source + "; enldom = 1. ";
  d += "Time steps: timestep = 1e-10 s per flight step, ttotal = " + std::to_string(steps) + " steps (" +
       steps_source + "); timestep2 = " + g(timestep2) + " s: " + length_source +
       " crossed in 30 steps at the fast relative speed 4 sqrt(kB T/mu) = " + g(v_fast) +
       " m/s, rounded down to 1-2-5; t_step_multi = 50 timestep2 = " + g(t_step_multi) + " s; t_finalb = " +
       g(t_finalb) + " s: the sphere's diameter crossed at the slow speed sqrt(kB T/mu)/4 = " + g(v_slow) +
       " m/s, rounded up to 1-2-5; multmax = " + g(multmax) + ": ten times the mean number of gas molecules in "
       "the sphere, at least 2; maxvel = " + g(maxvel) + " m/s: 50 times the mean relative speed sqrt(8 kB T/(pi "
       "mu)) = " + g(v_mean) + " m/s, rounded up to 1-2-5. ";
  d += "Copies: threadc = " + std::to_string(options.copies) + " (--copies), Particlevpar " +
       std::to_string(options.copies) + " x 3 and collisionguest " + std::to_string(options.copies) +
       " x 1 zeros; seed = " + g(options.seed) + ". Fixed: ion at rest and not rotating (velguess, omega 0), "
       "enhance = 1, stay_in_box = 1, to_surface = 1, velpotincrease = 1, constant field (Twave = 0), no gas "
       "drift (vgas = 0); x_x and colorvector are not read.";
  // The text has to be attached before p is moved into the result. The notes need no such step,
  // since they were collected in out.notes through a reference from the start.
  p.description = d;
  out.inputs = std::move(p);
  return out;
}

}  // namespace quorvant::io
