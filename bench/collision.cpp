// Cost of the atom-level collision models: one force-field evaluation and one
// hard-sphere step, per atom.

#include <benchmark/benchmark.h>

#include "bench/support/whole_runs.hpp"

#include <cmath>
#include <vector>

#include "collision/collision.hpp"
#include "collision/force_field.hpp"
#include "collision/hard_sphere_internal.hpp"
#include "host/null_host.hpp"
#include "numerics/constants.hpp"

namespace {

using quorvant::ArrayView;
using quorvant::Vec3;

// Times the two atom-level collision routines on ions of 10, 100 and 1000 atoms and reports the
// cost per atom as counters. Inputs come from fixed formulas, not random numbers, so repeated runs
// do the same work, and they are built before the timed loops. The views made by column point into
// the vectors, which must therefore stay alive and keep their size while a view is in use.
ArrayView column(const std::vector<double>& v) { return ArrayView{v.data(), static_cast<std::int64_t>(v.size()), 1}; }

// Atoms on a loose helix of a few angstrom.
std::vector<double> helix_atoms(std::int64_t nat, double spacing) {
  // Coordinates are stored as x, y, z per atom. Atoms are 0.7 rad apart, about nine to a turn, and
  // each rises by a tenth of spacing, which is the helix radius.
  std::vector<double> P(3 * static_cast<std::size_t>(nat));
  for (std::int64_t j = 0; j < nat; ++j) {
    P[3 * j] = spacing * std::cos(0.7 * static_cast<double>(j));
    P[3 * j + 1] = spacing * std::sin(0.7 * static_cast<double>(j));
    P[3 * j + 2] = 0.1 * spacing * static_cast<double>(j);
  }
  return P;
}

void BM_ForceFieldEvaluation(benchmark::State& state) {
  const std::int64_t nat = state.range(0);
  const std::vector<double> P = helix_atoms(nat, 3e-10);
  std::vector<double> w(static_cast<std::size_t>(nat), 1.0), q(static_cast<std::size_t>(nat)), A(w.size()), B(w.size());
  for (std::size_t j = 0; j < w.size(); ++j) {
    // Each group of three charges sums to zero. The sizes 10, 100 and 1000 leave one atom over, so
    // the net charge is 0.4 in all three.
    q[j] = (j % 3 == 0) ? 0.4 : -0.2;
    A[j] = 1e-77;
    B[j] = 1e-136;
  }
  const quorvant::GasSpecies species{column(A), column(B), 1e-30, 6.6e-26};
  const Vec3 x{8e-10, 2e-10, -3e-10};
  quorvant::ForceTerms out;
  quorvant::ForceWork work;
  for (auto _ : state) {
    quorvant::evaluate_force_field(P, x, column(w), column(q), species, out, work);
    benchmark::DoNotOptimize(out.a_dip);
    benchmark::DoNotOptimize(out.F_lj);
    benchmark::ClobberMemory();
  }
  // An inverted rate is the measured time in seconds divided by the atoms evaluated: 5
  // microseconds per call with 1000 atoms gives 5e-9.
  state.counters["ns_per_atom"] = benchmark::Counter(static_cast<double>(state.iterations() * nat),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ForceFieldEvaluation)->Arg(10)->Arg(100)->Arg(1000);

// A gas molecule flying through an ion of nat atoms (radius 1.5 A, on a helix
// of radius 3 A), with the field on and the ion turning. Every iteration
// starts from the same state, so every encounter takes the same steps.
void BM_HardSphereStep(benchmark::State& state) {
  const std::int64_t nat = state.range(0);
  quorvant::CopyState start;
  start.atoms_body = helix_atoms(nat, 3e-10);
  // Replaces the helix's rise, which would put atom 999 about 300 angstrom up, far beyond the
  // contact distance of 9. All atoms now stay within 1 angstrom of the plane z = 0.
  for (std::int64_t j = 0; j < nat; ++j) start.atoms_body[3 * j + 2] = 1e-10 * std::sin(static_cast<double>(j));
  start.atoms_space = start.atoms_body;
  start.atom_rows = nat;
  start.atom_cols = 5;
  start.atom_table.assign(5 * static_cast<std::size_t>(nat), 0.0);
  // The table is stored by columns, so j + 3 * nat is row j of column 3. This radius is in
  // angstrom, while gas_radius below is in metres.
  for (std::int64_t j = 0; j < nat; ++j) start.atom_table[j + 3 * nat] = 1.5;
  start.gas_pos = {-12e-10, 0.5e-10, 0.2e-10};
  start.gas_vel = {700.0, 20.0, -10.0};
  start.gas_radius = {1.5e-10};
  start.gas_count = 1;
  start.contact = 9e-10;
  start.contact_sq = start.contact * start.contact;
  start.inv_inertia_body = {1e45, 0, 0, 0, 2e45, 0, 0, 0, 1.5e45};
  start.impulse_tensor = start.inv_inertia_body;
  start.charge_arm_body = {0.2e-10, 0.1e-10, 0.0};
  start.ang_mom = {1e-33, 0.0, -1e-33};
  quorvant::ParameterRecord params;
  params.m_w = 1.5e-25;
  params.mg = 6.6e-26;
  params.enhance = 1;
  const double E = 1e6;
  // Half the acceleration of one elementary charge in the field, about 5.3e11 m/s^2 here.
  const double b = E * quorvant::kElementaryCharge / params.m_w / 2;
  quorvant::NullHost host;

  quorvant::CopyState copy = start;
  quorvant::HardSphereOutcome outcome;
  // An untimed run that counts the steps and impulses. The counts hold for the timed iterations
  // because those start from the same state.
  quorvant::hard_sphere_encounter_with_limit(copy, params, 1, quorvant::FieldStep{E, b}, host,
                                             quorvant::kHardSphereMaxSteps, &outcome);
  const std::int64_t steps = outcome.steps + 1;  // the exit step does its work too

  for (auto _ : state) {
    // The encounter changes copy, so it is reset each time. The assignment lies inside the timed
    // loop and its cost is part of the figures.
    copy = start;
    benchmark::DoNotOptimize(quorvant::hard_sphere_encounter(copy, params, 1, quorvant::FieldStep{E, b}, host));
    benchmark::ClobberMemory();
  }
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["impulses"] = static_cast<double>(outcome.impulses);
  state.counters["ns_per_step"] = benchmark::Counter(static_cast<double>(state.iterations() * steps),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // With 200 steps and 100 atoms, one iteration counts as 20000 atom steps.
  state.counters["ns_per_atom_step"] = benchmark::Counter(static_cast<double>(state.iterations() * steps * nat),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HardSphereStep)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
