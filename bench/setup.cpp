// Per-copy set-up time for small and large gas boxes. Each iteration seeds
// the stream afresh (a different seed each time, as copies do), so the
// figure averages over the random number of temperature attempts.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "driver/setup.hpp"
#include "numerics/random.hpp"
#include "quorvant/console_host.hpp"

namespace {

using namespace quorvant;

// Helium at about room temperature and atmospheric density, a small ion.
struct Inputs {
  explicit Inputs(std::int64_t n_gas) : few(static_cast<std::size_t>(n_gas), 1.0) {
    atoms = {0, 1.2, -0.6, 0, 0.3, -0.9, 0, 0.2, 0.4, 1.5, 1.2, 1.5, 0.4, 0.3, 0.3};  // 3 atoms x 5
    inv_inertia = {1e45, 0, 0, 0, 1e45, 0, 0, 0, 1e45};
    inertia = {1e-45, 0, 0, 0, 1e-45, 0, 0, 0, 1e-45};
    com = {0.2, 0.1, 0.3};
    masses = {6.6e-27};
    p.DATA_atomsr = {atoms.data(), 3, 5};
    p.I_minvc = {inv_inertia.data(), 3, 3};
    p.I_m = {inertia.data(), 3, 3};
    p.center_of_mass = {com.data(), 1, 3};
    p.m = {masses.data(), 1, 1};
    p.few = {few.data(), 1, n_gas};
    p.T = 300;
    p.mg = 6.6e-27;
    p.dia = 2.9e-10;
    p.density = 0.16;
    p.practdist = 3.5;
    p.enldom = 1;
    p.enhance = 1;
    p.velguess = 100;
    p.omegax = 1e9;
  }
  std::vector<double> atoms, inv_inertia, inertia, com, masses, few;
  ParameterRecord p;
};

void BM_SetUpCopy(benchmark::State& state) {
  const Inputs inputs(state.range(0));
  ConsoleHost host(nullptr, false);
  double seed = 1;
  for (auto _ : state) {
    seed_stream(seed);
    seed += 5;
    CopySetup setup = set_up_copy(inputs.p, 1, host);
    benchmark::DoNotOptimize(setup.state.events.event_time.data());
  }
  state.SetLabel("per call; N gas molecules = " + std::to_string(state.range(0)));
}
BENCHMARK(BM_SetUpCopy)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
