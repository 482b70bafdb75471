// Cost of one draw from the calling thread's stream.
// Targets: draw_uniform at most 5 ns, draw_normal at most 10 ns per draw.

#include <benchmark/benchmark.h>

#include "numerics/random.hpp"

namespace {

void BM_DrawUniform(benchmark::State& state) {
  quorvant::seed_stream(12345);
  for (auto _ : state) benchmark::DoNotOptimize(quorvant::draw_uniform());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawUniform);

void BM_DrawNormal(benchmark::State& state) {
  quorvant::seed_stream(12345);
  for (auto _ : state) benchmark::DoNotOptimize(quorvant::draw_normal());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawNormal);

void BM_DrawUint32(benchmark::State& state) {
  quorvant::seed_stream(12345);
  for (auto _ : state) benchmark::DoNotOptimize(quorvant::draw_uint32());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawUint32);

// The same draws a thousand at a time, so that the loop's own cost is spread.
void BM_DrawUniformBatch(benchmark::State& state) {
  quorvant::seed_stream(12345);
  for (auto _ : state) {
    double s = 0.0;
    for (int i = 0; i < 1000; ++i) s += quorvant::draw_uniform();
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DrawUniformBatch);

void BM_DrawNormalBatch(benchmark::State& state) {
  quorvant::seed_stream(12345);
  for (auto _ : state) {
    double s = 0.0;
    for (int i = 0; i < 1000; ++i) s += quorvant::draw_normal();
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DrawNormalBatch);

// The bare loop, for scale: what one benchmark iteration costs on this machine.
void BM_EmptyLoop(benchmark::State& state) {
  for (auto _ : state) benchmark::ClobberMemory();
}
BENCHMARK(BM_EmptyLoop);

}  // namespace

BENCHMARK_MAIN();
