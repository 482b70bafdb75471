// Whole runs of the three shipped examples on one thread: simulated
// nanoseconds per CPU second (the sum of every copy's step times over the
// CPU time of the run). Pin the program to one core for stable figures:
//   taskset -c 3 build/bench/bench_examples

#include <benchmark/benchmark.h>
#include <omp.h>

#include <string>
#include <string_view>

#include "bench/support/whole_runs.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"

namespace {

void run_example(benchmark::State& state, const std::string& name) {
  quorvant::OwnedParameters owned =
      quorvant::read_parameter_file(std::string(QUORVANT_SOURCE_DIR) + "/examples/" + name + ".json");
  quorvant::bench::measure_whole_runs(state, owned.record);
}

void BM_DefaultExample(benchmark::State& state) { run_example(state, "default"); }
void BM_HardSphereExample(benchmark::State& state) { run_example(state, "hard_sphere"); }
void BM_TrajectoryExample(benchmark::State& state) { run_example(state, "trajectory"); }
BENCHMARK(BM_DefaultExample)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HardSphereExample)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrajectoryExample)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
