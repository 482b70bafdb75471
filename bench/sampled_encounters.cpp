// The sampled encounters of `quorvant sample`: one encounter of a prepared
// study's ion, started on its interaction sphere from the sampler's own draws,
// with the study's fixed steps and with the adaptive ones; and a whole
// sampling to 5% on one thread. Time per iteration is time per encounter (or
// per sampling); the counters give the integration steps.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "host/null_host.hpp"
#include "numerics/random.hpp"
#include "quorvant/parameter_file.hpp"
#include "sampling/encounter_draws.hpp"
#include "sampling/encounter_flight.hpp"
#include "sampling/encounter_sampler.hpp"

namespace {

using namespace quorvant;

// examples/trajectory.json: methylammonium in helium.
const OwnedParameters& study() {
  static const OwnedParameters owned =
      read_parameter_file(std::string(QUORVANT_SOURCE_DIR) + "/examples/trajectory.json");
  return owned;
}

void one_encounter(benchmark::State& state, EncounterSteps steps) {
  const SampledIon ion = sampled_ion_from(study().record, RotationScheme::conserving, true, steps);
  EncounterScratch scratch;
  seed_stream(7);
  std::int64_t integration_steps = 0, encounters = 0;
  int s = 0;
  for (auto _ : state) {
    const EncounterStart start = draw_start(stratum_of(s, ion.radius), ion);
    s = (s + 1) % kStrata;
    const EncounterOutcome out = fly_encounter(ion, start, scratch);
    benchmark::DoNotOptimize(out.one_minus_cos);
    integration_steps += out.steps;
    ++encounters;
  }
  state.counters["steps_per_encounter"] = static_cast<double>(integration_steps) / static_cast<double>(encounters);
}

void BM_SampledEncounterFixedSteps(benchmark::State& state) { one_encounter(state, EncounterSteps::fixed); }
void BM_SampledEncounterAdaptiveSteps(benchmark::State& state) { one_encounter(state, EncounterSteps::adaptive); }

void BM_SampleToFivePercent(benchmark::State& state) {
  NullHost host;
  SamplingOptions options;
  options.precision = 0.05;
  options.threads = 1;
  std::int64_t trajectories = 0;
  for (auto _ : state) {
    const SampledCrossSection r = sample_cross_section(study().record, options, host);
    benchmark::DoNotOptimize(r.cross_section);
    trajectories = r.trajectories;
  }
  state.counters["trajectories"] = static_cast<double>(trajectories);
}

BENCHMARK(BM_SampledEncounterFixedSteps);
BENCHMARK(BM_SampledEncounterAdaptiveSteps);
BENCHMARK(BM_SampleToFivePercent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
