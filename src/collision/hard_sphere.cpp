// Hard spheres on every atom: one encounter between a gas particle and the
// rigid molecular ion, followed in fixed steps of 1e-14 s.

#include <cmath>
#include <string>
#include <vector>

#include "collision/collision.hpp"
#include "collision/hard_sphere_internal.hpp"
#include "motion/conserving_rotation.hpp"
#include "motion/encounters.hpp"
#include "motion/modes.hpp"
#include "motion/rotation.hpp"
#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

// Follows one gas particle as it bounces off a moving, turning rigid ion. Inputs are checked
// first, then a fixed-step loop turns the ion, moves both bodies, tests for exit and, on overlap,
// applies a single frictionless elastic impulse at the deepest atom. The ion's position, velocity
// and rotation change in place in the copy state, while the gas particle moves only in local
// copies. Its result leaves through the recorded encounter and the optional outcome. The public
// entry point runs the same loop with the standard step bound.
void check_inputs(const CopyState& state, const ParameterRecord& params, std::int64_t partner, bool second_species) {
  // Partner is 1-based and the arrays hold three values per particle, so partner 5 needs at least
  // 15 entries in both.
  if (partner < 1 || partner > state.gas_n() || static_cast<std::int64_t>(state.gas_pos.size()) < 3 * partner ||
      static_cast<std::int64_t>(state.gas_vel.size()) < 3 * partner)
    host_raise_error("quorvant:badPartner", "Quorvant: hard-sphere encounter with gas particle " +
                                                std::to_string(partner) + ", but the box holds " +
                                                std::to_string(state.gas_n()) + " gas particles");
  const std::int64_t nat = static_cast<std::int64_t>(state.atoms_space.size() / 3);
  // With no atoms the radius column is never read, so a table of whatever size passes.
  if (nat > 0 && (state.atom_rows < nat || state.atom_cols < 4))
    host_raise_error("quorvant:badAtomTable",
                     "Quorvant: the hard-sphere model needs the radius column (4) of "
                     "DATA_atomsr for " +
                         std::to_string(nat) + " atoms, but the table is " + std::to_string(state.atom_rows) + " x " +
                         std::to_string(state.atom_cols));
  if (second_species && params.m.empty())
    host_raise_error("quorvant:emptyInput",
                     "Quorvant: the gas masses m are empty, but the hard-sphere partner "
                     "belongs to the second gas species, whose mass is their first element");
}

}  // namespace

// Returns the duration, which is the sum of the completed steps. The step that meets the exit test
// has moved both bodies but is not counted, so an exit on the first pass returns 0. When the bound
// is reached the call raises an error, and by then the ion in state has already been changed.
double hard_sphere_encounter_with_limit(CopyState& state, const ParameterRecord& params, std::int64_t partner,
                                        const FieldStep& field, HostServices& host, std::int64_t max_steps,
                                        HardSphereOutcome* outcome) {
  const double E = field.E;
  const double b = field.b;
  const bool second_species = is_second_species(params, partner);
  check_inputs(state, params, partner, second_species);

  // Private copies of the partner's position and velocity.
  Vec3 g = gas_vector(state.gas_pos, static_cast<std::size_t>(partner - 1));
  Vec3 w = gas_vector(state.gas_vel, static_cast<std::size_t>(partner - 1));
  const double m_g = second_species ? params.m.element(1) : params.mg;
  const double m_w = params.m_w;
  const double gas_radius = state.gas_radius[0];
  // Kept squared to match the test in the loop: D = 10 gives 200, an exit at about 14.14. The
  // margin beyond D keeps a partner starting at D from leaving at once.
  const double exit_sq = 2.0 * state.contact_sq;

  const std::size_t n = state.atoms_space.size() / 3;
  std::vector<double> atom_radius(n), contact_sq(n), dist_sq(n), depth(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The table's radii are scaled by kAngstrom before the gas radius is added, so both must be in
    // the same length unit.
    atom_radius[i] = state.atom_radius(static_cast<std::int64_t>(i) + 1) * kAngstrom;
    const double c = atom_radius[i] + gas_radius;
    contact_sq[i] = c * c;
  }

  Vec3& ion_pos = state.ion_pos;
  Vec3& ion_vel = state.ion_vel;
  // A reference, not a copy, so the contact test reads the atom positions as they stand after the
  // step's rotation.
  const std::vector<double>& atoms = state.atoms_space;
  double elapsed = 0.0;
  HardSphereOutcome fate;
  // The partner enters at the contact distance D; it leaves at sqrt(2) D.
  const Vec3 g_in = relative_velocity(w, ion_vel);
  // Kept because collisions overwrite w, and the exit record needs the velocity before and after.
  const Vec3 w_in = w;

  for (std::int64_t step = 0; step < max_steps; ++step) {
    if (state.rotation == RotationScheme::conserving)
      rotate_conserving(E, rigid_ion_of(state), kHardSphereStep, params.enhance);
    else if (state.rotation != RotationScheme::frozen)
      rotate_hard_sphere_step(E, rigid_ion_of(state), params.enhance);

    // b is half the field acceleration: from rest, one step dt adds b dt^2 to the position and 2 b
    // dt to the velocity. The position must be updated first, since it uses the velocity from the
    // start of the step.
    ion_pos[0] = ion_pos[0] + (ion_vel[0] * kHardSphereStep + b * kHardSphereStepSquared);
    ion_pos[1] = ion_pos[1] + ion_vel[1] * kHardSphereStep;
    ion_pos[2] = ion_pos[2] + ion_vel[2] * kHardSphereStep;
    ion_vel[0] = ion_vel[0] + (2.0 * b) * kHardSphereStep;
    for (int c = 0; c < 3; ++c) g[c] = g[c] + w[c] * kHardSphereStep;

    const Vec3 from_centre{g[0] - ion_pos[0], g[1] - ion_pos[1], g[2] - ion_pos[2]};
    const double centre_dist = scaled_norm3(from_centre.data());
    if (centre_dist * centre_dist >= exit_sq) {
      record_encounter(state, g_in, two_body_exit(g_in, w_in, w, m_g, params.m_w));
      if (outcome != nullptr) {
        fate.gas_pos = g;
        fate.gas_vel = w;
        fate.steps = step;
        *outcome = fate;
      }
      return elapsed;
    }

    bool overlap = false;
    // The loop runs over all atoms without stopping at the first overlap, because the minimum
    // search below needs every depth of this step.
    for (std::size_t i = 0; i < n; ++i) {
      const double dx = g[0] - (ion_pos[0] + atoms[3 * i]);
      const double dy = g[1] - (ion_pos[1] + atoms[3 * i + 1]);
      const double dz = g[2] - (ion_pos[2] + atoms[3 * i + 2]);
      dist_sq[i] = (dx * dx + dy * dy) + dz * dz;
      // Depth is a difference of squares, not a length. Contact 3 at distance 2.9 gives -0.59 and
      // contact 2 at distance 1.88 gives -0.4656, so the first counts as deeper although its gap
      // is smaller.
      depth[i] = dist_sq[i] - contact_sq[i];
      overlap = overlap || depth[i] < 0.0;
    }

    if (overlap) {
      // Deepest atom; when some depth is negative the overall minimum is, so
      // the first smallest entry is the first deepest overlapping atom.
      const std::size_t k = static_cast<std::size_t>(min_position(depth.data(), static_cast<std::int64_t>(n)) - 1);
      if (fate.impulses++ == 0) fate.first_atom = static_cast<std::int64_t>(k) + 1;
      const Vec3 atom_k{atoms[3 * k], atoms[3 * k + 1], atoms[3 * k + 2]};
      const Vec3 off{g[0] - (ion_pos[0] + atom_k[0]), g[1] - (ion_pos[1] + atom_k[1]), g[2] - (ion_pos[2] + atom_k[2])};
      const double off_norm = scaled_norm3(off.data());
      const Vec3 normal{off[0] / off_norm, off[1] / off_norm, off[2] / off_norm};

      // Moves the gas centre out along the normal to exactly the contact distance: contact 3 at
      // distance 2.9 is pushed by 0.1. Only g moves, the ion stays.
      const double push = std::sqrt(contact_sq[k]) - std::sqrt(dist_sq[k]);
      for (int c = 0; c < 3; ++c) g[c] = g[c] + push * normal[c];

      Vec3 r;
      // Contact point on the atom's surface, relative to the ion's centre; it is the lever arm for
      // both the torque and the surface velocity.
      for (int c = 0; c < 3; ++c) r[c] = atom_k[c] + atom_radius[k] * normal[c];
      const Vec3 tau = cross(r, normal);
      Vec3 u;
      matrix_product(false, false, 3, 1, 3, state.impulse_tensor.data(), 3, tau.data(), 3, u.data(), 3);

      const Vec3 spin = cross(state.ang_vel, r);
      const Vec3 v_rel{w[0] - (ion_vel[0] + spin[0]), w[1] - (ion_vel[1] + spin[1]), w[2] - (ion_vel[2] + spin[2])};
      // The factor 2 reverses the normal part of the relative velocity. Without turning, with both
      // masses 1 and a normal velocity of -1, j = -2 / 2 = -1: the gas stops and the ion takes -1.
      const double j = 2.0 * dot(v_rel, normal) / ((dot(cross(u, r), normal) + 1.0 / m_w) + 1.0 / m_g);

      // A frozen ion (no inverse inertia, so u = 0) takes no angular impulse.
      const bool turns = state.rotation != RotationScheme::frozen;
      for (int c = 0; c < 3; ++c) {
        w[c] = w[c] - j * normal[c] / m_g;
        ion_vel[c] = ion_vel[c] + j * normal[c] / m_w;
        if (turns) {
          // Angular velocity and angular momentum take the same impulse, through u and tau, so
          // that they stay consistent with each other.
          state.ang_vel[c] = state.ang_vel[c] + j * u[c];
          state.ang_mom[c] = state.ang_mom[c] + j * tau[c];
        }
      }
    }

    elapsed += kHardSphereStep;
    host_check_interrupt(host);
  }

  host_raise_error(kEncounterNotEnded,
                   "Quorvant: the hard-sphere encounter with gas particle " + std::to_string(partner) +
                       " did not end after " + std::to_string(max_steps) +
                       " steps of 1e-14 s: the gas molecule moves with the ion and never leaves it");
}

double hard_sphere_encounter(CopyState& state, const ParameterRecord& params, std::int64_t partner,
                             const FieldStep& field, HostServices& host) {
  return hard_sphere_encounter_with_limit(state, params, partner, field, host, kHardSphereMaxSteps);
}

}  // namespace quorvant
