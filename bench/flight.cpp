// Flight benchmarks: the sub-step pass over the gas, a whole copy of the
// default example, and the thread scaling of a 16-copy run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "flight/substep.hpp"

namespace {

using quorvant::Vec3;
using quorvant::flight_detail::advanced_ion_position;
using quorvant::flight_detail::kSubStep;
using quorvant::flight_detail::kSubStepSquared;
using quorvant::flight_detail::tentative_pass;

// One sub-step pass (tentative gas positions, overlap measure and overlap
// count) over N gas molecules spread through a box of 3 x 1 x 1 um with
// thermal speeds. Reported per gas molecule.
void BM_SubStepPass(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> place(0.0, 1e-6);
  std::normal_distribution<double> speed(0.0, 300.0);
  std::vector<double> gas_pos(3 * n), gas_vel(3 * n), tentative(3 * n), d2(n);
  for (std::int64_t i = 0; i < 3 * n; ++i) {
    gas_pos[i] = place(gen) * (i % 3 == 0 ? 3.0 : 1.0);
    gas_vel[i] = speed(gen);
  }
  const Vec3 ion_pos{1.5e-6, 0.5e-6, 0.5e-6};
  const Vec3 ion_vel{50.0, 0.0, 0.0};
  const double b = 1e9;
  const double contact_sq = 1e-18;
  std::int64_t overlaps = 0;
  for (auto _ : state) {
    const Vec3 ion_end = advanced_ion_position(ion_pos, ion_vel, kSubStep, kSubStepSquared, b);
    overlaps += tentative_pass(gas_pos.data(), gas_vel.data(), n, kSubStep, ion_end, contact_sq, tentative.data(),
                               d2.data());
    benchmark::DoNotOptimize(tentative.data());
    benchmark::DoNotOptimize(d2.data());
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(overlaps);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_molecule"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SubStepPass)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
