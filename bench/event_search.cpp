// The search for the earliest wall event: the plain scan and the AVX2 search
// over event-time lists like those of a running copy (positive times of
// thermal flights, the minimum anywhere). Reported per list entry.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "motion/events.hpp"
#include "numerics/min_position_paths.hpp"
#include "numerics/numerics.hpp"

namespace {

// `lists` event-time lists of n entries (16 of 200 fit the first-level cache,
// as the one list of a copy does), cycled through so that the position
// of the minimum is not learnt by the branch predictor.
std::vector<std::vector<double>> event_lists(std::int64_t n, int lists) {
  std::mt19937_64 gen(3);
  std::exponential_distribution<double> wait(1e12);
  std::vector<std::vector<double>> out(static_cast<std::size_t>(lists));
  for (auto& times : out) {
    times.resize(static_cast<std::size_t>(n));
    for (double& t : times) t = wait(gen);
  }
  return out;
}

template <std::int64_t (*Search)(const double*, std::int64_t)>
void run_search(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  const auto lists = event_lists(n, 16);
  std::size_t which = 0;
  std::int64_t sum = 0;
  for (auto _ : state) {
    const std::vector<double>& times = lists[which];
    which = (which + 1) % lists.size();
    sum += Search(times.data(), n);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["ns_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EventSearchScan(benchmark::State& state) { run_search<quorvant::numerics_detail::min_position_scan>(state); }
BENCHMARK(BM_EventSearchScan)->Arg(200)->Arg(1000)->Arg(10000);

void BM_EventSearchWide(benchmark::State& state) {
  if (!quorvant::numerics_detail::wide_min_search_available()) {
    state.SkipWithError("no AVX2 on this processor");
    return;
  }
  run_search<quorvant::numerics_detail::min_position_wide>(state);
}
BENCHMARK(BM_EventSearchWide)->Arg(200)->Arg(1000)->Arg(10000);

// What the simulation calls: the dispatching search.
void BM_EventSearch(benchmark::State& state) { run_search<quorvant::min_position>(state); }
BENCHMARK(BM_EventSearch)->Arg(200)->Arg(1000)->Arg(10000);

// The count-down of every event time at an advance: the plain loop as the
// compiler builds it for the baseline processor, and the shared helper.
void BM_EventCountDownPlain(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  std::vector<double> times = event_lists(n, 1)[0];
  for (auto _ : state) {
    for (double& t : times) t = t - 1e-18;
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventCountDownPlain)->Arg(200)->Arg(10000);

void BM_EventCountDown(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  std::vector<double> times = event_lists(n, 1)[0];
  for (auto _ : state) {
    quorvant::subtract_from_all(times.data(), n, 1e-18);
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EventCountDown)->Arg(200)->Arg(10000);

// The head search of one wall event of a running copy: the head given a new
// time (the reflected molecule's next hit, later than most) and the earliest
// entry brought to the front, by the whole-list search (0) or by the block
// index (1). The count-down between events, the same for both, is
// BM_EventCountDown's. Reported per wall event.
void BM_WallEventHead(benchmark::State& state) {
  const bool indexed = state.range(0) == 1;
  const std::int64_t n = state.range(1);
  quorvant::EventList events;
  events.event_time = event_lists(n, 1)[0];
  events.event_particle.resize(static_cast<std::size_t>(n));
  events.event_code.resize(static_cast<std::size_t>(n));
  for (std::int64_t e = 0; e < n; ++e) events.event_particle[static_cast<std::size_t>(e)] = static_cast<double>(e + 1);
  quorvant::EventIndex index;
  quorvant::move_earliest_event_to_front(events);
  const std::vector<double> waits = event_lists(4096, 1)[0];
  std::size_t next = 0;
  for (auto _ : state) {
    events.event_time[0] += waits[next];
    next = (next + 1) % waits.size();
    if (indexed) {
      quorvant::move_earliest_event_to_front(events, index);
    } else {
      quorvant::move_earliest_event_to_front(events);
    }
    benchmark::DoNotOptimize(events.event_time.data());
  }
}
BENCHMARK(BM_WallEventHead)->ArgsProduct({{0, 1}, {200, 300, 500, 1000, 3000, 10000}});

}  // namespace

BENCHMARK_MAIN();
