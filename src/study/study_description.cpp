// The description of a study: the command, and for every derived value the
// formula and the figures it came from.

#include <map>
#include <string>
#include <vector>

#include "numerics/constants.hpp"
#include "study/study_values.hpp"

namespace quorvant::study {

namespace {

// Turns the settled values of a study into one long string, appended piece by piece from the ion
// through gas, field, force field and time steps to the copies. The figures come from StudyValues,
// the user's choices from StudyOptions, and the formula and conformer from the Structure, so the
// values must be complete before study_description runs. Formulas, constants and rounding rules
// are literal text here, not computed, so a changed rule in the derivation needs the same change
// in the wording.
bool uses_nitrogen(const StudyValues& v) {
  // The second gas pointer is null for a single gas, hence the null test before the name is read;
  // string_view compares the characters of the name.
  const auto is_n2 = [](const GasPreset* gas) { return gas != nullptr && std::string_view(gas->name) == "N2"; };
  return is_n2(v.gases.first) || is_n2(v.gases.second);
}

// The map only counts, since its own order would be alphabetical; the vector keeps the order of
// first appearance. Atoms C, H, H, O, H give "CH3O", a count of 1 being left out.
std::string element_summary(const Structure& structure) {
  std::map<std::string, int> counts;
  std::vector<std::string> order;
  for (const StructureAtom& atom : structure.atoms) {
    // operator[] creates a new count as 0 and the post-increment returns the old value, so a
    // symbol enters the order once, at its first atom.
    if (counts[atom.element]++ == 0) order.push_back(atom.element);
  }
  std::string text;
  for (const std::string& e : order) text += e + (counts[e] > 1 ? std::to_string(counts[e]) : "");
  return text;
}

}  // namespace

std::string study_description(const Structure& structure, const StudyOptions& options, const StudyValues& v) {
  const std::size_t nat = v.nat;
  const bool molecular = v.molecular;
  const bool mixture = v.gases.second != nullptr;
  std::string d = "Prepared by: " + options.command + ". ";
  // The two flags repeat the choices of assemble_study_inputs and must agree with them: sphere
  // gives caller 0 and EHSS 1, hard-sphere 1 and 1, trajectory 1 and 0.
  d += "Ion: " + element_summary(structure) + " from " + structure.source + " (" + format_name(structure.format) +
       ", " + std::to_string(nat) + " atoms), " + model_name(options.model) +
       " model (caller = " + (molecular ? "1" : "0") +
       ", EHSS = " + (options.model == IonModel::trajectory ? "0" : "1") + "). ";
  if (structure.conformer_count > 1) {
    d += "Conformer " + std::to_string(structure.conformer) + " of " + std::to_string(structure.conformer_count) +
         " of " + structure.source + (structure.title.empty() ? "" : " ('" + structure.title + "')") + ". ";
  }
  // The mass is held in kg and divided back to u for reading. The value of 1 u at the end is plain
  // text and has to match kAtomicMassUnit.
  d += "m_w = sum of standard atomic weights (2021 conventional values) = " +
       short_number(v.body.mass / kAtomicMassUnit) + " u = " + short_number(v.body.mass) +
       " kg, 1 u = 1.66053906660e-27 kg. ";
  // The source strings are fragments without a closing full stop; the punctuation around them is
  // supplied here.
  d += "DATA_atomsr: coordinates shifted by minus the centre of mass (" + short_number(v.body.centre[0]) + ", " +
       short_number(v.body.centre[1]) + ", " + short_number(v.body.centre[2]) +
       ") A, so center_of_mass = (0, 0, 0) and the rotation turns "
       "the atoms about the origin; column 4: " +
       v.radius_source + "; column 5 and charge_value: " + v.charge_source + "; total charge " +
       short_number(v.total_charge) + " e. " + v.inertia_source + ". ";
  // The preset's diameter is in metres, so 1e10 turns 2.6e-10 into 2.6 A. The preset pointer is
  // followed unchecked, so the second species may be passed only for a mixture.
  auto gas_text = [&](const Species& s) {
    return std::string(s.preset->name) + " (" + short_number(s.preset->mass_u) + " u = " + short_number(s.mass) +
           " kg, polarisability volume " + short_number(s.preset->polarisability) + " A^3, hard-sphere diameter " +
           short_number(s.preset->diameter * 1e10) + " A)";
  };
  d += "Gas: " + gas_text(v.s1);
  if (mixture) {
    d += " with " + std::to_string(v.gases.second_count) + " of the " + std::to_string(v.gas_count) + " molecules " +
         gas_text(v.s2) + " (mixture = 1, ninteger = " + std::to_string(v.gases.second_count) +
         ", m(1..ninteger) the second gas's mass)";
  }
  // Even in a mixture, mg and dia come from the first gas alone. With the default 300 K and 101325
  // Pa the formula gives n = 101325 / (1.38e-23 * 300), about 2.447e25 m^-3.
  d += "; mg and dia from the preset of " + std::string(v.gases.first->name) + "; box of " +
       std::to_string(v.gas_count) + " molecules (few all 1, " + v.gas_count_source +
       "); T = " + short_number(options.temperature) + " K, p = " + short_number(options.pressure) +
       " Pa: number density n = p/(kB T) = " + short_number(v.number_density) +
       " m^-3 with kB = 1.38e-23 J/K (the "
       "simulation's constant), density = n * mean molecule mass = " +
       short_number(v.density) + " kg/m^3. ";
  // An explicit field wins over the reduced one, and the text shows the formula for the route
  // taken. For example, 2 Td with |z| = 1 and n = 2.447e25 m^-3 gives 2 * 1e-21 * 2.447e25, about
  // 48940 V/m.
  d += options.field ? "E_0 = |z| * --field = " + short_number(v.charge_state) + " * " + short_number(v.field) + " = " +
                           short_number(v.E_0) + " V/m"
                     : "E_0 = |z| * E/N * 1e-21 V m^2 * n = " + short_number(v.charge_state) + " * " +
                           short_number(v.reduced_field) + " Td * 1e-21 V m^2 * n = " + short_number(v.E_0) +
                           " V/m, E/N from " + v.field_source;
  d += " (z the total charge rounded; the field force pushes the ion with one elementary charge). ";
  // The zero of the force follows from the two factors: A/r^8 = B/r^14 means r^6 = B/A = 2
  // sigma^6. The nitrogen remark appears when either gas is N2, matching the conversion in
  // build_species.
  d += "Force field: firstfactor = 24 eps sigma^6 and secondfactor = 48 eps sigma^12 per atom with sigma in m "
       "(the pair force (A/r^8 - B/r^14) d is -dV/dr of V = 4 eps ((sigma/r)^12 - (sigma/r)^6), zero at "
       "2^(1/6) sigma), Lennard-Jones values from the " +
       options.lennard_jones_source +
       (uses_nitrogen(v) ? " (for N2, the values of one N site of the two-site molecule, taken at the centre as "
                           "the effective single-centre pair of their orientation average: docs/prepare.md)"
                         : "") +
       "; Force_const = alpha e^2/(4 pi eps0 mg) = " + short_number(v.s1.dipole) +
       " J m^4/kg with e = 1.602e-19 C, "
       "1/(4 pi eps0) = 8.9875517923e9 N m^2/C^2";
  if (mixture)
    d += "; firstfactorb, secondfactorb and Force_constb (" + short_number(v.s2.dipole) + ") the same for " +
         std::string(v.gases.second->name);
  // The full stop in front ends the force-field sentence, whether or not the mixture clause was
  // added.
  d += ". practdist = " + short_number(v.practdist) + " A: " + v.practdist_source + "; enldom = 1. ";
  // The exact comparison with kFlightStep works because an unchanged step is the constant itself;
  // a lengthened one gets its reason printed. On the 1-2-5 scale 3.7e-15 goes down to 2e-15 and up
  // to 5e-15, so timestep2 can only get finer and t_finalb only longer.
  d += "Time steps: timestep = " + short_number(v.timestep) + " s per flight step" +
       (v.timestep == kFlightStep ? "" : " (" + v.timestep_source + ")") + ", ttotal = " + std::to_string(v.steps) +
       " steps (" + v.steps_source + "); timestep2 = " + short_number(v.timestep2) + " s: " + v.length_source +
       " crossed in 30 steps at the fast relative speed 4 sqrt(kB T/mu) = " + short_number(v.v_fast) +
       " m/s, rounded down to 1-2-5; t_step_multi = 50 timestep2 = " + short_number(v.t_step_multi) +
       " s; t_finalb = " + short_number(v.t_finalb) +
       " s: the sphere's diameter crossed at the slow speed sqrt(kB T/mu)/4 = " + short_number(v.v_slow) +
       " m/s, rounded up to 1-2-5; multmax = " + short_number(v.multmax) +
       ": ten times the mean number of gas molecules in "
       "the sphere, at least 2; maxvel = " +
       short_number(v.maxvel) +
       " m/s: 50 times the mean relative speed sqrt(8 kB T/(pi "
       "mu)) = " +
       short_number(v.v_mean) + " m/s, rounded up to 1-2-5. ";
  // The fixed values named here are literals in assemble_study_inputs too, so both places change
  // together.
  d += "Copies: threadc = " + std::to_string(options.copies) + " (--copies), Particlevpar " +
       std::to_string(options.copies) + " x 3 and collisionguest " + std::to_string(options.copies) +
       " x 1 zeros; seed = " + short_number(options.seed) +
       ". Fixed: ion at rest and not rotating (velguess, omega 0), "
       "enhance = 1, stay_in_box = 1, to_surface = 1, velpotincrease = 1, constant field (Twave = 0), no gas "
       "drift (vgas = 0); x_x and colorvector are not read.";
  return d;
}

}  // namespace quorvant::study
