// Flight benchmarks: the sub-step pass over the gas, a whole copy of the
// default example, and the thread scaling of a 16-copy run.

#include <benchmark/benchmark.h>
#include <immintrin.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/whole_runs.hpp"
#include "flight/substep.hpp"
#include "flight/substep_paths.hpp"
#include "host/null_host.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"

namespace {

using quorvant::kSubStep;
using quorvant::kSubStepSquared;
using quorvant::Vec3;
using quorvant::flight_detail::advanced_ion_position;
using quorvant::flight_detail::tentative_pass;

// One sub-step pass (tentative gas positions and overlap count; the
// measure itself is stored only when some molecule overlaps) over N gas molecules (arrays by component, like the
// copy's) spread through a box of 3 x 1 x 1 um with thermal speeds. Reported per gas molecule.
void BM_SubStepPass(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> place(0.0, 1e-6);
  std::normal_distribution<double> speed(0.0, 300.0);
  std::vector<double> gas_pos(3 * n), gas_vel(3 * n), tentative(3 * n), d2(n);
  for (std::int64_t i = 0; i < 3 * n; ++i) {
    gas_pos[i] = place(gen) * (i < n ? 3.0 : 1.0);  // the x row spans the long edge
    gas_vel[i] = speed(gen);
  }
  const Vec3 ion_pos{1.5e-6, 0.5e-6, 0.5e-6};
  const Vec3 ion_vel{50.0, 0.0, 0.0};
  const double b = 1e9;
  const double contact_sq = 1e-18;
  std::int64_t overlaps = 0;
  for (auto _ : state) {
    const Vec3 ion_end = advanced_ion_position(ion_pos, ion_vel, kSubStep, kSubStepSquared, b);
    overlaps +=
        tentative_pass(gas_pos.data(), gas_vel.data(), n, kSubStep, ion_end, contact_sq, tentative.data(), d2.data());
    benchmark::DoNotOptimize(tentative.data());
    benchmark::DoNotOptimize(d2.data());
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(overlaps);
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_molecule"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SubStepPass)->Arg(100)->Arg(200)->Arg(1000)->Arg(10000);

// The pass by each way the processor may run it (0 plain, 1 AVX, 2
// AVX-512), over the gas of BM_SubStepPass: what each width gains.
void BM_SubStepPassBy(benchmark::State& state) {
  const auto width = static_cast<quorvant::VectorWidth>(state.range(0));
  if (!quorvant::vector_width_available(width)) {
    state.SkipWithError("the processor lacks this width");
    return;
  }
  const std::int64_t n = state.range(1);
  std::mt19937_64 gen(42);
  std::uniform_real_distribution<double> place(0.0, 1e-6);
  std::normal_distribution<double> speed(0.0, 300.0);
  std::vector<double> gas_pos(3 * n), gas_vel(3 * n), tentative(3 * n), d2(n);
  for (std::int64_t i = 0; i < 3 * n; ++i) {
    gas_pos[i] = place(gen) * (i < n ? 3.0 : 1.0);
    gas_vel[i] = speed(gen);
  }
  const Vec3 ion_end =
      advanced_ion_position(Vec3{1.5e-6, 0.5e-6, 0.5e-6}, Vec3{50.0, 0.0, 0.0}, kSubStep, kSubStepSquared, 1e9);
  std::int64_t overlaps = 0;
  for (auto _ : state) {
    overlaps += quorvant::flight_detail::tentative_pass_by(width, gas_pos.data(), gas_vel.data(), n, kSubStep, ion_end,
                                                           1e-18, tentative.data(), d2.data());
    benchmark::DoNotOptimize(tentative.data());
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(overlaps);
  state.counters["ns_per_molecule"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SubStepPassBy)->ArgsProduct({{0, 1, 2}, {200, 1000, 10000}});

// The floor under the sub-step pass as it was when it stored the overlap
// measure at every pass: the same bytes moved (two 3 x N arrays read, one
// 3 x N and one N array written) with one add per stored value
// and nothing else. The pass's time over this one is its distance from the
// roofline.
__attribute__((target("avx"))) void stream_like_the_pass(const double* pos, const double* vel, std::int64_t n,
                                                         double* tentative, double* d2) {
  for (std::int64_t j = 0; j + 4 <= n; j += 4) {
    __m256d sum = _mm256_setzero_pd();
    for (std::int64_t k = 0; k < 3; ++k) {
      const __m256d g = _mm256_add_pd(_mm256_loadu_pd(vel + k * n + j), _mm256_loadu_pd(pos + k * n + j));
      _mm256_storeu_pd(tentative + k * n + j, g);
      sum = _mm256_add_pd(sum, g);
    }
    _mm256_storeu_pd(d2 + j, sum);
  }
}

void BM_GasStreamRoofline(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx")) {
    state.SkipWithError("no AVX on this processor");
    return;
  }
  const std::int64_t n = state.range(0);
  std::vector<double> gas_pos(3 * n, 1e-7), gas_vel(3 * n, 300.0), tentative(3 * n), d2(n);
  for (auto _ : state) {
    stream_like_the_pass(gas_pos.data(), gas_vel.data(), n, tentative.data(), d2.data());
    benchmark::DoNotOptimize(tentative.data());
    benchmark::DoNotOptimize(d2.data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_molecule"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GasStreamRoofline)->Arg(100)->Arg(200)->Arg(1000)->Arg(10000);

// The default example with `copies` ion copies of `steps` steps each.
quorvant::OwnedParameters default_example(double copies, double steps) {
  quorvant::OwnedParameters owned =
      quorvant::read_parameter_file(std::string(QUORVANT_SOURCE_DIR) + "/examples/default.json");
  const auto k = static_cast<std::int64_t>(copies);
  quorvant::set_scalar_input(owned, "threadc", copies);
  quorvant::set_scalar_input(owned, "ttotal", steps);
  quorvant::set_matrix_input(owned, "Particlevpar", {k, 3, std::vector<double>(3 * k, 0.0)});
  quorvant::set_matrix_input(owned, "collisionguest", {1, k, std::vector<double>(k, 0.0)});
  return owned;
}

// One whole copy of the default example on one thread: simulated
// nanoseconds per CPU second.
void BM_DefaultExampleCopy(benchmark::State& state) {
  quorvant::OwnedParameters owned = default_example(1, state.range(0));
  quorvant::bench::measure_whole_runs(state, owned.record);
}
BENCHMARK(BM_DefaultExampleCopy)->Arg(1500)->Unit(benchmark::kMillisecond)->Iterations(2);

// Sixteen copies of the default example (shortened to 300 steps) on 1, 2, 4
// and 8 threads; parallel efficiency = time(1) / (threads * time(threads)).
void BM_SixteenCopiesThreads(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  quorvant::OwnedParameters owned = default_example(16, 300);
  quorvant::NullHost host;
  omp_set_num_threads(threads);
  for (auto _ : state) {
    quorvant::ResultArrays results;
    quorvant::Quorvant(owned.record, host, results);
    benchmark::DoNotOptimize(results.step_time.data());
  }
  omp_set_num_threads(1);
  state.counters["copies_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * 16), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SixteenCopiesThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
