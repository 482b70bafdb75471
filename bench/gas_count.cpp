// The cost of the gas bookkeeping as the box grows: one copy of the default
// example (the ion as one hard sphere) with N gas molecules at the same
// density, so the box edge grows as N^(1/3) and the wall events come faster
// as N^(2/3). The copy is set up before the clock starts; each iteration is
// one flight step of 1e-10 s, a fixed number of them per gas count (the same
// seed, so the same flight every time). Reported per simulated nanosecond:
// the growth of cpu_ns_per_simulated_ns with N is the cost's growth.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/whole_runs.hpp"
#include "driver/setup.hpp"
#include "flight/flight.hpp"
#include "numerics/random.hpp"
#include "quorvant/parameter_file.hpp"

namespace {

using namespace quorvant;

// The default example with n gas molecules of its one kind.
OwnedParameters sphere_inputs(std::int64_t n) {
  OwnedParameters owned = read_parameter_file(std::string(QUORVANT_SOURCE_DIR) + "/examples/default.json");
  const double mg = owned.record.mg;
  set_matrix_input(owned, "m", {1, n, std::vector<double>(static_cast<std::size_t>(n), mg)});
  set_matrix_input(owned, "few", {1, n, std::vector<double>(static_cast<std::size_t>(n), 1.0)});
  return owned;
}

void BM_SphereGasCount(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  OwnedParameters owned = sphere_inputs(n);
  const ParameterRecord& params = owned.record;
  NullHost host;
  seed_stream(1);
  CopySetup setup = set_up_copy(params, 1, host);
  CopyState& copy = setup.state;
  const std::vector<double> atom_ones(static_cast<std::size_t>(params.DATA_atomsr.rows), 1.0);
  FlightScratch scratch;
  double simulated = 0;
  double step = 0;
  for (auto _ : state) {
    step += 1;
    simulated += advance_copy_one_step(copy, params, atom_ones, step, scratch, host);
  }
  benchmark::DoNotOptimize(copy.ion_pos);
  state.counters["cpu_ns_per_simulated_ns"] =
      benchmark::Counter(simulated, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["simulated_ns_per_cpu_s"] = benchmark::Counter(simulated * 1e9, benchmark::Counter::kIsRate);
}
// About a third of a second each at the figures of the first version.
BENCHMARK(BM_SphereGasCount)->Arg(300)->Iterations(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereGasCount)->Arg(1000)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereGasCount)->Arg(3000)->Iterations(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereGasCount)->Arg(10000)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
