// Cost of one rigid-body rotation step for ions of 10, 100 and 1000 atoms.
// Target: at most 3 ns per atom (the "ns_per_atom" counter).

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "motion/rotation.hpp"
#include "numerics/constants.hpp"

namespace {

void BM_Rotating(benchmark::State& state) {
  const int nat = static_cast<int>(state.range(0));
  std::vector<double> atoms_body(static_cast<std::size_t>(3 * nat));
  for (std::size_t k = 0; k < atoms_body.size(); ++k) atoms_body[k] = 1e-10 * std::sin(0.7 * static_cast<double>(k));
  std::vector<double> atoms_space;
  const quorvant::Vec3 charge_arm_body = {1.2e-10, -0.4e-10, 0.7e-10};
  quorvant::Vec3 charge_arm = charge_arm_body;
  quorvant::Vec3 ang_vel = {0, 0, 0};
  quorvant::Vec3 ang_mom = {3e-33, -1e-33, 2e-33};
  quorvant::Quat quat = quorvant::normalised({0.8, 0.3, -0.4, 0.35});
  const quorvant::Mat3 inv_inertia = {1.0e43, 0.1e43, -0.05e43, 0.1e43, 2.0e43, 0.2e43, -0.05e43, 0.2e43, 1.5e43};
  for (auto _ : state) {
    // The record is formed at every call, as the callers form it from a copy's state.
    const quorvant::RigidIon ion{.quat = quat,
                                 .ang_mom = ang_mom,
                                 .ang_vel = ang_vel,
                                 .charge_arm = charge_arm,
                                 .charge_arm_body = charge_arm_body,
                                 .inv_inertia_body = inv_inertia,
                                 .atoms_space = atoms_space,
                                 .atoms_body = atoms_body};
    quorvant::rotate_under_field(3e4, ion, quorvant::kHardSphereStep, 1.0);
    benchmark::DoNotOptimize(atoms_space.data());
    benchmark::ClobberMemory();
  }
  // Inverted rate of atoms per nanosecond: shown as a number of nanoseconds (the unit printed is "s").
  state.counters["ns_per_atom"] = benchmark::Counter(static_cast<double>(state.iterations()) * nat * 1e-9,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Rotating)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
