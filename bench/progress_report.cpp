// Cost of the progress report the parallel loop makes after every flight
// step: one virtual call and one relaxed atomic increment on a counter that
// all threads share. Compare with the time of one flight step (hundreds of
// microseconds for the default example).

#include <benchmark/benchmark.h>

#include "host/null_host.hpp"
#include "runs/progress.hpp"

namespace {

// The same report path as the command line's progress host, without its
// display thread.
class CountingHost : public quorvant::NullHost {
 public:
  void report_progress(double copy, double step) noexcept override {
    (void)copy;
    counters.record(step);
  }
  quorvant::ProgressCounters counters;
};

CountingHost shared_host;

void BM_ReportStep(benchmark::State& state) {
  quorvant::HostServices& host = shared_host;
  double step = 1;
  for (auto _ : state) {
    host.report_progress(1, step);
    step += 1;
  }
  benchmark::DoNotOptimize(shared_host.counters.steps_done.load());
}
BENCHMARK(BM_ReportStep)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
