#pragma once
// What the benchmark programs share: the measurement of whole runs in
// simulated nanoseconds per CPU second.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstddef>

#include "host/null_host.hpp"
#include "quorvant/parameters.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant::bench {

// The sum of every copy's step times.
inline double simulated_time(const ResultArrays& results) {
  const double* t = results.step_time.data();
  double sum = 0;
  for (std::size_t i = 0; i < results.step_time.numel(); ++i) sum += t[i];
  return sum;
}

// Runs the inputs on one thread once per iteration and reports the
// simulated nanoseconds per CPU second as the counter "simulated_ns_per_cpu_s".
inline void measure_whole_runs(benchmark::State& state, ParameterRecord& params,
                               const SimulationOptions& options = SimulationOptions{}) {
  NullHost host;
  omp_set_num_threads(1);
  double simulated = 0;
  for (auto _ : state) {
    ResultArrays results;
    Quorvant(params, host, results, options);
    simulated += simulated_time(results);
  }
  state.counters["simulated_ns_per_cpu_s"] = benchmark::Counter(simulated * 1e9, benchmark::Counter::kIsRate);
}

}  // namespace quorvant::bench
