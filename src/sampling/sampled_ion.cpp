// The study's ion and gas for the sampled encounters.

#include "sampling/sampled_ion.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "driver/interaction_radius.hpp"
#include "motion/modes.hpp"
#include "numerics/constants.hpp"

namespace quorvant {
namespace {

// Builds the ion record that the sampled encounters fly from a study's parameters, refusing
// studies that do not fit. The kind of study and the scalar inputs are checked first, then atoms
// and inertia are checked as they are copied, with positions turned from angstroms into metres.
// The optional parts follow: a cut-off grid, or the two-site nitrogen coefficients recovered from
// the study's effective pairs. Some fields are views, either of the parameters' arrays or of
// vectors inside the record, so the order in which storage is filled and viewed matters.
std::string number_text(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", x);
  return text;
}

void require_positive(double value, const char* name, const char* what) {
  // Written as a negation so that NaN, which fails every comparison, is refused along with zero,
  // negative and infinite values.
  if (!(std::isfinite(value) && value > 0))
    throw std::invalid_argument(std::string("input '") + name + "' (" + what +
                                ") must be a positive finite number for the sampled encounters; it is " +
                                number_text(value));
}

}  // namespace

SampledIon sampled_ion_from(const ParameterRecord& params, RotationScheme rotation, bool rotates, EncounterSteps steps,
                            GasModel gas, double force_cutoff) {
  if (!is_molecular(params))
    throw std::invalid_argument(
        "the sampled encounters need a molecular ion (input 'caller' 1); this study flies the ion as one sphere");
  if (uses_hard_sphere_atoms(params))
    throw std::invalid_argument(
        "the sampled encounters follow the trajectory method (input 'EHSS' 0); this study uses the hard-sphere model");
  if (has_gas_mixture(params))
    throw std::invalid_argument(
        "the sampled encounters take one gas species; this study has a mixture (input 'mixture' 1)");
  // These checks come before the arithmetic below, which divides by the sum of the two masses.
  require_positive(params.T, "T", "the gas temperature, K");
  require_positive(params.mg, "mg", "the gas molecule's mass, kg");
  require_positive(params.m_w, "m_w", "the ion's mass, kg");
  require_positive(params.timestep2, "timestep2", "the trajectory method's step, s");
  require_positive(params.t_finalb, "t_finalb", "the time budget of an encounter, s");

  SampledIon ion;
  const ArrayView& atoms = params.DATA_atomsr;
  const std::int64_t nat = atoms.rows;
  if (nat < 1 || atoms.cols < 3) throw std::invalid_argument("input 'DATA_atomsr' holds no atom positions");
  if (params.I_minvc.numel() != 9) throw std::invalid_argument("input 'I_minvc' must be a 3 x 3 tensor");
  ion.atoms_body.resize(static_cast<std::size_t>(3 * nat));
  for (std::int64_t i = 1; i <= nat; ++i)
    for (std::int64_t c = 1; c <= 3; ++c) {
      const double x = atoms.at(i, c);
      if (!std::isfinite(x))
        throw std::invalid_argument("input 'DATA_atomsr' row " + std::to_string(i) +
                                    " has a position that is not finite");
      // The input is indexed from 1 and the output from 0, with x, y, z of one atom side by side:
      // atom 2's y (i = 2, c = 2) lands at index 4.
      ion.atoms_body[static_cast<std::size_t>((c - 1) + 3 * (i - 1))] = x * kAngstrom;
    }
  for (std::size_t e = 0; e < 9; ++e) {
    ion.inv_inertia_body[e] = params.I_minvc.data[e];
    if (!std::isfinite(ion.inv_inertia_body[e]))
      throw std::invalid_argument("input 'I_minvc' has an element that is not finite");
  }
  // Taken only after all nine elements have proved finite.
  ion.axes = principal_axes(ion.inv_inertia_body);
  ion.ion_mass = params.m_w;
  ion.atom_ones.assign(static_cast<std::size_t>(nat), 1.0);
  ion.charge_value = params.charge_value;
  ion.gas = select_gas_species(params, 1);
  ion.reduced_mass = (ion.gas.mass * ion.ion_mass) / (ion.gas.mass + ion.ion_mass);
  ion.temperature = params.T;
  ion.radius = interaction_radius(params);
  // The radius is derived from other inputs, so it can be checked only once it has been computed.
  require_positive(ion.radius, "practdist", "the interaction sphere's radius practdist * enldom, A");
  ion.step = params.timestep2;
  ion.time_budget = params.t_finalb;
  ion.enhance = params.enhance;
  ion.rotation = rotation;
  ion.rotates = rotates;
  ion.steps = steps;
  // Zero skips the block and leaves the grid inactive. NaN differs from zero, so it enters and is
  // refused by the next test.
  if (force_cutoff != 0) {
    if (!(force_cutoff > 0) || !std::isfinite(force_cutoff))
      throw std::invalid_argument(
          "the force cut-off radius must be a positive finite number of angstroms, or 0 "
          "for the exact force field");
    // A single charge entry is accepted as well as one per atom; any other length is refused
    // before the grid is built from it.
    if (params.charge_value.numel() != 1 && params.charge_value.numel() != nat)
      throw std::invalid_argument("input 'charge_value' needs 1 or one entry per atom for the force cut-off");
    for (std::int64_t j = 0; j < params.charge_value.numel(); ++j)
      if (!std::isfinite(params.charge_value.data[j]))
        throw std::invalid_argument("input 'charge_value' has a charge that is not finite");
    ion.cutoff = build_cutoff_grid(ion.atoms_body, ion.charge_value, force_cutoff);
  }
  if (force_cutoff != 0 && gas != GasModel::one_site)
    throw std::invalid_argument("the force cut-off takes the one-site gas model, not the two-site nitrogen molecule");
  ion.gas_model = gas;
  if (gas != GasModel::one_site) {
    const double nitrogen_mass = 2 * kNitrogenAtomMass * kAtomicMassUnit;
    // The tolerance is relative, one part in a thousand or about 0.028 u for N2, so masses rounded
    // differently still pass.
    if (std::fabs(params.mg / nitrogen_mass - 1) > 1e-3)
      throw std::invalid_argument("the two-site nitrogen model needs a study in nitrogen; input 'mg' is " +
                                  number_text(params.mg) + " kg, not N2's " + number_text(nitrogen_mass) + " kg");
    // A = 24 eps sigma^6, B = 48 eps sigma^12: sigma^6 = B / (2 A), eps = A^2 / (12 B).
    const std::int64_t n = params.firstfactor.numel();
    if (n != params.secondfactor.numel())
      throw std::invalid_argument("inputs 'firstfactor' and 'secondfactor' must have the same length");
    for (std::int64_t j = 0; j < n; ++j) {
      const double A = params.firstfactor.data[j], B = params.secondfactor.data[j];
      // Both must be positive because B is divided by A, A^2 by B, and a sixth root follows.
      if (!(A > 0 && B > 0 && std::isfinite(A) && std::isfinite(B)))
        throw std::invalid_argument("input 'firstfactor' or 'secondfactor' entry " + std::to_string(j + 1) +
                                    " is no Lennard-Jones pair (both must be positive) for the two-site model");
      // Worked backwards: eps = 2 and sigma^6 = 3 give A = 144 and B = 864; then B / (2 A) = 3 and
      // A^2 / (12 B) = 2 again.
      const double sigma6 = B / (2 * A);
      const PairLennardJones site = site_of_effective(PairLennardJones{(A * A) / (12 * B), std::pow(sigma6, 1.0 / 6)});
      // The site's own epsilon and sigma go back into the A and B form, the one the force
      // coefficients are stored in.
      const double s6 = std::pow(site.sigma, 6);
      ion.site_A.push_back(24 * site.epsilon * s6);
      ion.site_B.push_back(48 * site.epsilon * (s6 * s6));
    }
    // The views are taken only after the last push_back, since a growing vector may move its
    // storage and leave them dangling. Moving the record keeps the vectors' buffers, so the views
    // stay valid in the caller's copy.
    ion.nitrogen.A = ArrayView{ion.site_A.data(), n, 1};
    ion.nitrogen.B = ArrayView{ion.site_B.data(), n, 1};
    ion.nitrogen.charges = params.charge_value;
    ion.nitrogen.mass = params.mg;
    // The gas mass divides this coefficient, unlike the A and B above, which go in undivided.
    ion.nitrogen.dipole =
        (kNitrogenPolarisability * 1e-30) * (kElementaryCharge * kElementaryCharge) * kCoulombConstant / params.mg;
    ion.gas_moment = nitrogen_moment_of_inertia();
  }
  return ion;
}

}  // namespace quorvant
