// The entry function: the serial prologue and the parallel loop over ion copies.

#include <omp.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "collision/force_cutoff.hpp"
#include "driver/fixed_orientation.hpp"
#include "driver/memory_budget.hpp"
#include "driver/result_arrays_sizing.hpp"
#include "driver/setup.hpp"
#include "flight/flight.hpp"
#include "motion/modes.hpp"
#include "numerics/random.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

// The force cut-off is a radius of the trajectory method's force field: 0
// (the exact field) or a positive finite number of metres, with that model.
void check_force_cutoff(const ParameterRecord& params, double radius) {
  if (radius == 0) return;
  if (!(radius > 0) || !std::isfinite(radius))
    host_raise_error(kBadInputIdentifier, "Quorvant: the force cut-off radius is " + std::to_string(radius) +
                                              " m; give 0 (the exact field) or a positive finite radius");
  if (!is_molecular(params) || uses_hard_sphere_atoms(params))
    host_raise_error(kBadInputIdentifier,
                     "Quorvant: a force cut-off applies to the trajectory method's force field (a molecular ion, "
                     "caller 1, with EHSS 0); this study has no force field to cut off");
}

struct LoopShared {
  ParameterRecord& params;
  HostServices& host;
  ResultArrays& results;
  const std::vector<double>& atom_ones;
  double seed_base;
  std::int64_t steps;        // S
  std::int64_t first_copy;   // the number of the copy in slot 1
  std::int64_t track_every;  // record steps M, 2M, ...; 0: none
  std::int64_t kept_steps;   // fix(S / M): the step extent of results 3 to 6
  const SimulationOptions& options;
};

// One ion copy in result slot `slot` (1-based), from its seeding to its
// progress line. It is seeded, set up and printed under its copy number.
void run_copy(LoopShared& shared, std::int64_t slot) {
  ParameterRecord& params = shared.params;
  HostServices& host = shared.host;
  ResultArrays& results = shared.results;
  const std::int64_t S = shared.steps;
  const std::int64_t k = slot;
  const double copy_number = static_cast<double>(shared.first_copy + (slot - 1));
  const std::int64_t M = shared.track_every;

  host.begin_copy(copy_number);
  seed_stream(shared.seed_base - 5 * copy_number);
  CopySetup setup = set_up_copy(params, copy_number, host);
  CopyState& state = setup.state;
  state.rotation = shared.options.rotation;
  if (shared.options.force_cutoff > 0)
    state.cutoff = build_cutoff_grid(state.atoms_body, params.charge_value, shared.options.force_cutoff);
  if (state.rotation == RotationScheme::frozen && is_molecular(params)) hold_fixed_orientation(state);
  state.collision_count = 0;
  state.carry = 0;
  double total_time = 0;
  Vec3 drift{0, 0, 0};
  FlightScratch scratch;

  double* vel_track = results.vel_track.data();
  double* pos_track = results.pos_track.data();
  double* omega_track = results.omega_track.data();
  double* step_time = results.step_time.data();
  double* quat_track = results.quat_track.numel() > 0 ? results.quat_track.data() : nullptr;
  double* encounter_track = results.encounter_track.numel() > 0 ? results.encounter_track.data() : nullptr;
  state.record_encounters = encounter_track != nullptr;

  for (std::int64_t j = 1; j <= S; ++j) {
    const Vec3 mean_before = state.mean_vel;
    const double dt = advance_copy_one_step(state, params, shared.atom_ones, static_cast<double>(j), scratch, host);
    total_time = total_time + dt;
    // The last step's leftover time counts toward the copy's total time.
    if (static_cast<double>(j) == params.ttotal) total_time = total_time + state.carry;
    state.unwrapped_pos[1] = state.unwrapped_pos[1] + dt * params.vgas;
    for (int i = 0; i < 3; ++i) drift[i] = drift[i] + dt * ((mean_before[i] + state.mean_vel[i]) * 0.5);

    if (M > 0 && j % M == 0) {
      const std::int64_t column = (j / M - 1) + shared.kept_steps * (k - 1);
      for (int i = 0; i < 3; ++i) {
        vel_track[i + 3 * column] = state.ion_vel[i];
        pos_track[i + 3 * column] = state.unwrapped_pos[i];
        omega_track[i + 3 * column] = state.ang_vel[i];
      }
      step_time[column] = dt;
      if (quat_track != nullptr)
        for (int i = 0; i < 4; ++i) quat_track[i + 4 * column] = state.quat[i];
      if (encounter_track != nullptr) {
        encounter_track[3 * column] = state.encounters.count;
        encounter_track[1 + 3 * column] = state.encounters.g2;
        encounter_track[2 + 3 * column] = state.encounters.g2_transfer;
        state.encounters = EncounterSums{};
      }
    }
    host_check_interrupt(host);
    host.report_progress(copy_number, static_cast<double>(j));
  }

  params.collisionguest.element(k) = state.collision_count;
  results.carry_time.data()[k - 1] = state.carry;
  for (int i = 0; i < 3; ++i) params.Particlevpar.at(k, i + 1) = drift[i] / total_time;
  host_print(host, "%2.0f %8.0f  %4.10f %4.10f %4.10f \n", copy_number, params.collisionguest.element(k),
             params.Particlevpar.at(k, 1), params.Particlevpar.at(k, 2), params.Particlevpar.at(k, 3));
  // Every result of the copy is written: an interrupt at the last poll must
  // not cost it (a front end keeps the finished copies of a stopped run).
  results.copy_finished[static_cast<std::size_t>(k - 1)] = 1;
  host.report_progress(copy_number, 0);
  host_check_interrupt(host);
}

// Runs copies 1..K in a static schedule (one contiguous block per thread).
// An error ends the copy it occurs in and that thread's remaining copies; the
// first error recorded is raised once every thread has finished.
void run_copies(LoopShared& shared, std::int64_t K) {
  std::exception_ptr first_error;
  std::mutex error_mutex;
  auto record = [&](std::exception_ptr error) {
    std::lock_guard<std::mutex> lock(error_mutex);
    if (!first_error) first_error = error;
  };

#pragma omp parallel
  {
    bool failed = false;
#pragma omp for schedule(static)
    for (std::int64_t k = 1; k <= K; ++k) {
      if (failed) continue;
      try {
        run_copy(shared, k);
      } catch (const HostError&) {
        failed = true;
        record(std::current_exception());
      } catch (const std::bad_alloc&) {
        failed = true;
        record(std::make_exception_ptr(HostError("quorvant:outOfMemory", "Quorvant: out of memory in an ion copy")));
      } catch (const std::exception& error) {
        failed = true;
        record(std::make_exception_ptr(HostError("quorvant:runTime", error.what())));
      } catch (...) {
        failed = true;
        record(std::make_exception_ptr(HostError("quorvant:runTime", "Quorvant: unknown error in an ion copy")));
      }
    }
  }
  if (first_error) std::rethrow_exception(first_error);
}

}  // namespace

void Quorvant(ParameterRecord& params, HostServices& host, ResultArrays& results) {
  Quorvant(params, host, results, SimulationOptions{});
}

void Quorvant(ParameterRecord& params, HostServices& host, ResultArrays& results, const SimulationOptions& options) {
  run_ion_copies(params, host, results, CopyRange{1, compute_seed_base(params.seed, params.threadc), true}, options);
}

void run_ion_copies(ParameterRecord& params, HostServices& host, ResultArrays& results, const CopyRange& range,
                    const SimulationOptions& options) {
  check_preconditions(params);
  check_force_cutoff(params, options.force_cutoff);

  const double seed_base = range.seed_base;

  if (range.track_every < 0) {
    host_raise_error(kBadInputIdentifier, "Quorvant: the step-history interval must be 0 (none) or at least 1 (it is " +
                                              std::to_string(range.track_every) + ")");
  }
  const std::int64_t S = static_cast<std::int64_t>(std::trunc(params.ttotal));
  const std::int64_t K = static_cast<std::int64_t>(std::trunc(params.threadc));
  const std::int64_t M = range.track_every;
  const std::int64_t kept_steps = M > 0 ? S / M : 0;
  // The orientation history goes with every step's history only.
  const ResultSizes sizes{S, K, M, options.record_orientation && is_molecular(params) && M == 1,
                          options.record_encounters && M == 1};
  // All of it added up before any of it is allocated: arrays that each fit
  // but together do not would be zeroed and the process killed later.
  check_run_memory(params, sizes, omp_get_max_threads());
  size_result_arrays(results, host, sizes);
  results.rotation = options.rotation;
  results.force_cutoff = options.force_cutoff;
  results.copy_finished.assign(static_cast<std::size_t>(K), 0);

  host.begin_copy(0);
  if (range.print_dipole) print_dipole(compute_dipole(params.DATA_atomsr), host);

  const std::vector<double> atom_ones(static_cast<std::size_t>(params.DATA_atomsr.rows), 1.0);

  LoopShared shared{params, host, results, atom_ones, seed_base, S, range.first_copy, M, kept_steps, options};
  run_copies(shared, K);
}

}  // namespace quorvant
