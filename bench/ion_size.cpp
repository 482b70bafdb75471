// Whole runs of C/H clusters of 8 to 1000 atoms in helium (1000 gas
// molecules, one copy, one thread), in both molecular models, the trajectory
// method with the exact field and cut off at 12 A: simulated nanoseconds per
// CPU second. Each study is what `quorvant prepare` builds for the cluster
// (bench/ch_cluster.py writes the same clusters, jittered, as XYZ), with the
// flight steps chosen so that a run takes about a second. Pin the program to
// one core for stable figures: taskset -c 3 build/bench/bench_ion_size

#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/ch_cluster.hpp"
#include "bench/support/whole_runs.hpp"
#include "study/study.hpp"

namespace {

using quorvant::study::IonModel;

quorvant::study::PreparedStudy cluster_study(std::int64_t atoms, IonModel model, long steps) {
  std::string xyz = std::to_string(atoms) + "\nC/H cluster\n";
  for (const auto& a : quorvant::bench::ch_cluster(atoms))
    xyz += std::string(a.carbon ? "C " : "H ") + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
           std::to_string(a.z) + "\n";
  const quorvant::study::Structure structure = quorvant::study::parse_xyz(xyz, "C/H cluster");
  quorvant::study::StudyOptions options;
  options.model = model;
  options.charge = 1;
  options.gas_count = 1000;
  options.copies = 1;
  options.steps = steps;
  return quorvant::study::prepare_study(structure, options);
}

// Flight steps per run by model and size: about a second of CPU time.
long steps_for(IonModel model, std::int64_t atoms) {
  if (model == IonModel::hard_sphere) return atoms >= 1000 ? 30 : 80;
  return atoms <= 8 ? 20 : atoms <= 50 ? 6 : 1;
}

void BM_ClusterRun(benchmark::State& state) {
  const std::int64_t atoms = state.range(0);
  const IonModel model = state.range(1) == 0 ? IonModel::hard_sphere : IonModel::trajectory;
  quorvant::study::PreparedStudy study = cluster_study(atoms, model, steps_for(model, atoms));
  quorvant::SimulationOptions options;
  options.force_cutoff = static_cast<double>(state.range(2)) * 1e-10;
  quorvant::bench::measure_whole_runs(state, study.inputs.record, options);
}
// Arguments: atoms, model (0 hard spheres, 1 trajectory method), cut-off (A; 0 exact).
BENCHMARK(BM_ClusterRun)
    ->ArgsProduct({{8, 50, 200, 1000}, {0}, {0}})
    ->ArgsProduct({{8, 50, 200, 1000}, {1}, {0, 12}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
