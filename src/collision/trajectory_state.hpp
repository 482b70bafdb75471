#pragma once
// Working state of one trajectory-method encounter, shared by the Beeman
// integration and the bookkeeping of the gas molecules that join it.

#include <cstdint>
#include <vector>

#include "collision/force_cutoff.hpp"
#include "collision/force_field.hpp"
#include "motion/copy_state.hpp"
#include "motion/field.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// Read-only inputs of one encounter.
struct TrajectoryContext {
  const ParameterRecord& params;
  ArrayView atom_ones;  // the force field's weight row, one 1.0 per atom
  double contact_sq;    // D^2, squared radius of the interaction sphere
  HostServices& host;
  const CutoffGrid* cutoff = nullptr;               // the force field's cut-off (inactive or null: the exact field)
  const std::vector<double>* atoms_body = nullptr;  // the ion's atoms (3 x nat, m), read with the cut-off
};

// The gas of the box as the encounter sees it: working copies of the copy's
// gas arrays and event list (the copy's own are never touched).
struct TrajectoryGas {
  std::vector<double> gas_pos;  // N x 3, by component like the copy's
  std::vector<double> gas_vel;  // N x 3
  EventList events;             // event_time is the local, counted-down copy T
};

// How the current step stands to the next wall event of the working gas.
enum class WallStep {
  clear,         // no wall event within the step
  cut_at_event,  // the step was shortened to end at the event
  event_due,     // the shortened step has ended: the event is carried out next
};

// Whether the partner is still inside the interaction sphere (leaving takes
// its share off the time budget, once).
enum class PartnerPlace { inside, left };

// The kind of the next integration step: a velocity-Verlet start step (at
// entry and after every join) or a Beeman step.
enum class NextStep { verlet_start, beeman };

// Whether more gas molecules may join the encounter.
enum class Joining { open, full };

struct TrajectoryState {
  Vec3& x_ion;  // the copy's ion_pos, moved in place
  Vec3& v_ion;  // the copy's ion_vel, changed in place
  Vec3 a_ion{}, a_ion_prev{};
  Vec3 x_p{}, v_p{};
  Vec3 a_p{}, a_p_prev{};
  double s0 = 0;     // partner speed after the entry scaling
  GasSpecies sp{};   // partner species
  double m_p = 0;    // partner mass
  ForceTerms ft{};   // partner's latest force terms
  ForceWork work{};  // force-evaluation scratch, reused every step
  Vec3 tau{};        // latest torque of the gas molecules on the ion
  double t = 0;      // simulated time of the completed steps
  double dt = 0;     // current step
  double h = 0;      // half step
  WallStep wall_step = WallStep::clear;
  double budget = 0;
  PartnerPlace partner_place = PartnerPlace::inside;
  NextStep next_step = NextStep::verlet_start;
  Joining joining = Joining::open;  // full once the joining capacity is used up
  double t_gas = 0;                 // time since the rest of the gas was last advanced
  std::int64_t count = 1;           // molecules taking part (partner + joined)
  std::vector<double> P{};          // 3 x nat absolute atom positions of the current step
  // With the cut-off field: the ion's body-to-space rotation of the current
  // step (the atoms are not turned) and the partner's torque on the ion.
  Mat3 turn{};
  Vec3 turn_centre{};  // the ion's centre at that evaluation
  Vec3 tau_partner{};
  std::vector<double> torque_terms{};  // nat x 3 scratch: r_j x F_j
};

// Optional record of an encounter, for inspection by tests and benchmarks.
struct TrajectoryTrace {
  struct Step {
    double dt;
    Vec3 x_ion, v_ion, x_p, v_p, ang_mom;
    std::int64_t count;
  };
  std::vector<Step> steps;      // one entry per completed (non-final) step
  std::int64_t iterations = 0;  // every step taken, the final one included
  Joining joining = Joining::open;
  std::vector<std::int64_t> joined_idx;  // gas indices of the joined molecules, in joining order
  std::vector<Vec3> joined_pos;          // their positions at the end of the call
  TrajectoryGas gas;                     // the working gas at the end of the call
};

struct TrajectoryOutcome {
  double t_m = 0;     // simulated duration of the encounter
  double count = 1;   // molecules that took part
  Vec3 x_p{}, v_p{};  // partner's final position and velocity
};

// The whole encounter; trajectory_encounter is this without the trace and
// the partner's outputs.
TrajectoryOutcome traced_trajectory_encounter(CopyState& state, const ParameterRecord& params,
                                              const std::vector<double>& atom_ones, std::int64_t partner,
                                              const FieldStep& field, HostServices& host,
                                              TrajectoryTrace* trace = nullptr);

}  // namespace quorvant
