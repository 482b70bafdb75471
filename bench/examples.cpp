// Whole runs of the three shipped examples on one thread: simulated
// nanoseconds per CPU second (the sum of every copy's step times over the
// CPU time of the run). Pin the program to one core for stable figures:
//   taskset -c 3 build/bench/bench_examples

#include <benchmark/benchmark.h>
#include <omp.h>

#include <string>
#include <string_view>

#include "quorvant/host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"

namespace {

class QuietHost : public quorvant::HostServices {
 public:
  void print_line(std::string_view) override {}
  void check_interrupt() override {}
};

double simulated_time(const quorvant::ResultArrays& results) {
  const double* t = results.step_time.data();
  double sum = 0;
  for (std::size_t i = 0; i < results.step_time.numel(); ++i) sum += t[i];
  return sum;
}

void run_example(benchmark::State& state, const std::string& name) {
  quorvant::OwnedParameters owned =
      quorvant::read_parameter_file(std::string(QUORVANT_SOURCE_DIR) + "/examples/" + name + ".json");
  QuietHost host;
  omp_set_num_threads(1);
  double simulated = 0;
  for (auto _ : state) {
    quorvant::ResultArrays results;
    quorvant::Quorvant(owned.record, host, results);
    simulated += simulated_time(results);
  }
  state.counters["simulated_ns_per_cpu_s"] = benchmark::Counter(simulated * 1e9, benchmark::Counter::kIsRate);
}

void BM_DefaultExample(benchmark::State& state) { run_example(state, "default"); }
void BM_HardSphereExample(benchmark::State& state) { run_example(state, "hard_sphere"); }
void BM_TrajectoryExample(benchmark::State& state) { run_example(state, "trajectory"); }
BENCHMARK(BM_DefaultExample)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HardSphereExample)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TrajectoryExample)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
