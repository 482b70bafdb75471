// The ion of a study: its charges, rigid body and radii, and the force-field
// coefficients of its atoms against each gas.

#include <cmath>
#include <optional>
#include <string>

#include "numerics/constants.hpp"
#include "study/study_rules.hpp"
#include "study/study_values.hpp"

namespace quorvant::study {

namespace {

// Lennard-Jones coefficients of every atom against one gas. In the
// trajectory method a missing entry is an error; the other models do not read
// them and get zeros.
Species build_species(const GasPreset& gas, const Structure& structure, const StudyOptions& options,
                      std::vector<std::string>& notes) {
  Species s;
  // Only the address is kept, so the preset must outlive the Species and the StudyValues that hold
  // it.
  s.preset = &gas;
  s.mass = gas.mass_u * kAtomicMassUnit;
  // The constant is per unit of gas mass (alpha e^2/(4 pi eps0 mg)), so the mass in kg has to be
  // set first.
  s.dipole = dipole_constant(gas.polarisability, s.mass);
  std::vector<std::string> missing;
  for (const StructureAtom& atom : structure.atoms) {
    std::optional<LennardJones> lj = find_lennard_jones(options.lennard_jones, atom.element, gas.name);
    // The conversion comes before the factors and the smallest sigma are taken, so that all of
    // them describe the same single-centre pair.
    if (lj && std::string_view(gas.name) == "N2") lj = single_centre_nitrogen(*lj);
    if (!lj) {
      // Each element is listed once, however many of its atoms lack values, in order of first
      // appearance.
      bool listed = false;
      for (const std::string& m : missing) listed = listed || m == atom.element;
      if (!listed) missing.push_back(atom.element);
      // The zeros keep both vectors in step with the atom order; skipping the atom would shift the
      // coefficients of those after it.
      s.first.push_back(0);
      s.second.push_back(0);
      continue;
    }
    s.first.push_back(lj_first_factor(*lj));
    s.second.push_back(lj_second_factor(*lj));
    // A sigma_min of 0 means none seen yet. Sigmas of 3.0, 2.2 and 3.4 leave 3.0, then 2.2, then
    // 2.2.
    s.sigma_min = s.sigma_min == 0 ? lj->sigma : std::fmin(s.sigma_min, lj->sigma);
  }
  // The check waits until the loop is over, so one message can name all the elements concerned.
  if (!missing.empty()) {
    std::string list;
    for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
    if (options.model == IonModel::trajectory) {
      refuse_study("no Lennard-Jones values for element " + list + " against " + gas.name + " (" +
                   options.lennard_jones_source +
                   "); give them with --lj FILE (CSV lines element,gas,epsilon_J,sigma_A)");
    }
    notes.push_back("no Lennard-Jones values for " + list + " against " + std::string(gas.name) +
                    "; their coefficients are 0 (the " + model_name(options.model) + " model does not read them)");
    // Atoms that had values may have left a minimum; it is cleared because it would not cover the
    // whole ion.
    s.sigma_min = 0;
  }
  return s;
}

// Fills the per-atom charges either from the file or by spreading the option evenly, then derives
// the total and the rounded charge state from them. Needs v.nat to be set and at least one atom.
// The checks rely on refuse_study not returning, as the option is dereferenced right after one of
// them.
void settle_charges(const Structure& structure, const StudyOptions& options, StudyValues& v,
                    std::vector<std::string>& notes) {
  const std::size_t nat = v.nat;
  v.charges.assign(nat, 0);
  double total_charge = 0;
  if (structure.has_charges) {
    for (std::size_t i = 0; i < nat; ++i) {
      v.charges[i] = structure.atoms[i].charge;
      total_charge += v.charges[i];
    }
    v.charge_source = "partial charges from " + structure.source;
    // With --charge 1 a sum of 0.9995 passes and 1.002 is refused. When it passes, the file's sum
    // is kept as the total, not the option's value.
    if (options.charge && std::fabs(total_charge - *options.charge) > 1e-3) {
      refuse_study("the charges in " + structure.source + " sum to " + short_number(total_charge) +
                   " but --charge says " + short_number(*options.charge));
    }
  } else {
    if (!options.charge) {
      refuse_study(structure.source +
                   " gives no charges: give the ion's total charge with --charge Z (spread "
                   "evenly over the atoms)");
    }
    if (!std::isfinite(*options.charge)) refuse_study("option --charge must be finite");
    for (std::size_t i = 0; i < nat; ++i) v.charges[i] = *options.charge / static_cast<double>(nat);
    // The total is summed from the shares, not copied from the option, so it matches the charges
    // handed on even where the division rounds.
    for (double q : v.charges) total_charge += q;
    v.charge_source = "no charges in " + structure.source + ": --charge " + short_number(*options.charge) +
                      " spread evenly, " + short_number(*options.charge / static_cast<double>(nat)) + " per atom";
  }
  // A tolerance is needed because cancelling charges rarely sum to exactly 0: 0.1 + 0.2 - 0.3
  // leaves about 5.6e-17 in doubles.
  if (std::fabs(total_charge) < 1e-9) {
    refuse_study("the ion's total charge is 0; the charge centre that the field torque acts on is not defined");
  }
  // The field force pushes the ion with one elementary charge, so the field
  // an ion of charge z feels is given as E_0 = |z| E; z is the total charge
  // rounded, as the run summary takes it (0 counts as 1).
  const double rounded_charge = std::round(total_charge);
  // The sign is dropped here: a total of -2 gives 2, 1.6 gives 2, and 0.4 rounds to 0 and so gives
  // 1.
  v.charge_state = rounded_charge == 0 ? 1 : std::fabs(rounded_charge);
  // The signed total is compared with +1, so an ion of charge -1 gets the note too, although its
  // field factor is 1.
  if (std::fabs(total_charge - 1) > 1e-3) {
    notes.push_back("total charge " + short_number(total_charge) +
                    ": the field force drives the ion with one "
                    "elementary charge, so E_0 is |z| = " +
                    short_number(v.charge_state) +
                    " times the field; the "
                    "partial charges enter the dipole print, the field torque's lever and the ion-induced-dipole "
                    "force");
  }
  v.total_charge = total_charge;
}

// Passes atomic weights and the file's coordinates to rigid_body. The element lookup is
// dereferenced directly, so each atom must carry a symbol of the element table.
void settle_body(const Structure& structure, const StudyOptions& options, StudyValues& v) {
  std::vector<double> masses(v.nat);
  std::vector<Vec3> positions(v.nat);
  for (std::size_t i = 0; i < v.nat; ++i) {
    masses[i] = find_element(structure.atoms[i].element)->atomic_weight;
    positions[i] = {structure.atoms[i].x, structure.atoms[i].y, structure.atoms[i].z};
  }
  v.body = rigid_body(masses, positions);
  // A single atom or a linear ion has a zero principal moment, so its tensor has no inverse. The
  // sphere model is let through because v.molecular is false for it, which is why that flag must
  // be set before this call.
  if (v.body.singular && v.molecular) {
    refuse_study("the inertia tensor of " + structure.source + " is singular (" +
                 (v.nat == 1 ? std::string("a single atom") : std::string("a linear ion")) +
                 "): the rigid rotating ion of the " + model_name(options.model) +
                 " model needs three non-zero principal moments; use --model sphere");
  }
}

// Radii in the structure take precedence and end the function early; otherwise the element table
// supplies them.
void settle_radii(const Structure& structure, const StudyOptions& options, StudyValues& v,
                  std::vector<std::string>& notes) {
  v.radii.assign(v.nat, 0);
  if (structure.has_radii) {
    for (std::size_t i = 0; i < v.nat; ++i) v.radii[i] = structure.atoms[i].radius;
    v.radius_source = "radii from " + structure.source;
    return;
  }
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < v.nat; ++i) {
    v.radii[i] = find_element(structure.atoms[i].element)->hard_sphere_radius;
    // A table radius of 0 marks an element without one. The list may repeat an element, but the
    // messages name only the first entry.
    if (v.radii[i] == 0) missing.push_back(structure.atoms[i].element);
  }
  v.radius_source = "van der Waals radii of the element table";
  if (!missing.empty()) {
    if (options.model != IonModel::trajectory) {
      refuse_study("the element table has no hard-sphere radius for " + missing.front() + " (needed by the " +
                   model_name(options.model) + " model); give the radii in a PQR file");
    }
    notes.push_back("no hard-sphere radius for " + missing.front() +
                    "; column 4 is 0 there (the trajectory "
                    "method does not read it)");
  }
}

}  // namespace

// The flag and the atom count come first because the settle functions read them. The gases must
// already be chosen, with gases.first not null. Notes collect in call order: charges, radii, then
// each gas.
void derive_ion_and_gas(const Structure& structure, const StudyOptions& options, StudyValues& v,
                        std::vector<std::string>& notes) {
  v.molecular = options.model != IonModel::sphere;
  v.nat = structure.atoms.size();
  settle_charges(structure, options, v, notes);
  settle_body(structure, options, v);
  settle_radii(structure, options, v, notes);
  v.s1 = build_species(*v.gases.first, structure, options, notes);
  // For a single gas s2 keeps its default state with empty coefficient vectors, so later code has
  // to test gases.second before using it.
  if (v.gases.second != nullptr) v.s2 = build_species(*v.gases.second, structure, options, notes);
}

}  // namespace quorvant::study
