#pragma once
// A progress display on stderr while the simulation runs. The host wraps the
// console host: the module's lines pass through unchanged, and the parallel
// loop's progress reports only bump two atomic counters. A display thread
// reads them a few times a second and redraws one status line.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "quorvant/host.hpp"

namespace quorvant {

// What the loop has reported so far. Lock-free and cheap to update.
struct ProgressCounters {
  std::atomic<std::int64_t> steps_done{0};
  std::atomic<std::int64_t> copies_done{0};

  // Steps and copies finished elsewhere (other processes of the run).
  void add(std::int64_t steps, std::int64_t copies) noexcept {
    steps_done.fetch_add(steps, std::memory_order_relaxed);
    copies_done.fetch_add(copies, std::memory_order_relaxed);
  }

  void record(double step) noexcept {
    if (step > 0) {
      steps_done.fetch_add(1, std::memory_order_relaxed);
    } else {
      copies_done.fetch_add(1, std::memory_order_relaxed);
    }
  }
};

// The status line for the given counts: copies finished of K, steps done of
// K*S, elapsed time and (once something is done) an estimate of the time left.
std::string progress_text(std::int64_t copies_done, std::int64_t copies, std::int64_t steps_done,
                          std::int64_t steps_per_copy, double elapsed_seconds);

class ProgressHost : public HostServices {
 public:
  // display: where the status goes. On a terminal the line is redrawn in
  // place five times a second; elsewhere a plain line is written each second.
  ProgressHost(HostServices& inner, std::FILE* display, bool display_is_terminal, std::int64_t copies,
               std::int64_t steps_per_copy);
  ~ProgressHost() override;  // stops the display (as finish does)
  ProgressHost(const ProgressHost&) = delete;
  ProgressHost& operator=(const ProgressHost&) = delete;

  void print_line(std::string_view text) override;
  void check_interrupt() override { inner_.check_interrupt(); }
  double* allocate(std::size_t count) override { return inner_.allocate(count); }
  void deallocate(double* data) noexcept override { inner_.deallocate(data); }
  void report_progress(double copy, double step) noexcept override {
    (void)copy;
    counters_.record(step);
  }
  void begin_copy(double copy) noexcept override { inner_.begin_copy(copy); }
  // Counts steps and copies that other processes of the run have finished.
  void add_remote_progress(std::int64_t steps, std::int64_t copies) noexcept { counters_.add(steps, copies); }

  // Stops the display thread and leaves the display clean: a terminal line
  // is erased, elsewhere a last status line is written. Idempotent.
  void finish();

 private:
  void display_loop();
  void draw(bool final_line);  // display_mutex_ held by the caller

  HostServices& inner_;
  std::FILE* display_;
  bool terminal_;
  std::int64_t copies_;
  std::int64_t steps_per_copy_;
  ProgressCounters counters_;
  std::chrono::steady_clock::time_point start_;

  std::mutex display_mutex_;  // orders status redraws against module lines
  bool line_shown_ = false;   // a terminal status line is on screen
  std::mutex stop_mutex_;
  std::condition_variable stop_signal_;
  bool stop_ = false;
  std::thread display_thread_;
};

}  // namespace quorvant
