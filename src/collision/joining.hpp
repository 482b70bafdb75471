#pragma once
// Gas molecules that come inside the interaction sphere during a
// trajectory-method encounter: their slots, forces, integration, entry search
// and shift with the ion.

#include <cstdint>
#include <vector>

#include "collision/force_field.hpp"
#include "collision/trajectory_state.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// One slot per joining molecule, filled in order; slot j (1-based) is in use
// once count > j. Per-slot vectors are indexed 0-based (slot j at j - 1).
struct JoinTable {
  std::int64_t slots = 0;
  std::vector<std::int64_t> idx;  // gas index, 0 for an empty slot
  std::vector<Vec3> pos, vel;
  std::vector<double> mass;
  std::vector<std::uint8_t> active, left;
  std::vector<Vec3> f_lj, a_lj, a_lj_join, a_dip, f_dip, acc, acc_prev;
  std::vector<double> lj_sum, dip_sum;  // nat x 3 column-major, like ForceTerms rows
  // With the cut-off field (TrajectoryContext::cutoff), the joined
  // molecules' torque on the ion instead of lj_sum and dip_sum.
  Vec3 tau_sum{};
  // Scratch reused across the encounter.
  ForceTerms ft;
  ForceWork work;
  std::vector<double> column;  // one component of a per-slot table
  std::vector<double> e;       // search: squared distances less D^2, one per gas molecule
  std::vector<double> d2;      // squared distances of the used slots

  std::int64_t used(const TrajectoryState& tr) const { return tr.count - 1; }
};

// Empty tables for the joining capacity multmax and nat atoms. N is the number
// of gas molecules: no more than N molecules can ever join, so the table never
// needs more slots than that, whatever multmax says.
void join_prepare(JoinTable& table, double multmax, std::int64_t N, std::int64_t nat);

// Column sums over all slots of f_lj (into sum_lj) and f_dip (into sum_dip).
void join_force_sums(JoinTable& table, Vec3& sum_lj, Vec3& sum_dip);

// Forces on the active joined molecules at this step's atom positions P.
void join_evaluate(JoinTable& table, const TrajectoryState& tr, const TrajectoryContext& ctx);

// Half kick and drift (start step) or Beeman predictor of the active molecules.
void join_move(JoinTable& table, const TrajectoryState& tr);

// Accelerations after the evaluation of a start step.
void join_kick_start_acc(JoinTable& table);
// Second half of the step: Beeman corrector with history shift, or the
// start step's second half kick.
void join_kick_finish(JoinTable& table, const TrajectoryState& tr);

// Distances, activity and leaving; returns dmin^2 given the partner's d_p^2.
double join_check_inside(JoinTable& table, TrajectoryState& tr, const TrajectoryContext& ctx, double dp2);

// Gas advance every t_step_multi and a search for one molecule inside the
// sphere, which then joins.
void join_search(JoinTable& table, TrajectoryState& tr, TrajectoryGas& gas, const TrajectoryContext& ctx,
                 std::int64_t partner);

// Joins gas molecule k (1-based) into the next slot.
void join_molecule(JoinTable& table, TrajectoryState& tr, const TrajectoryGas& gas, const TrajectoryContext& ctx,
                   std::int64_t k);

// Adds the ion's box-return shift to every joined molecule, active or not.
void join_shift(JoinTable& table, const TrajectoryState& tr, const Vec3& shift);

}  // namespace quorvant
