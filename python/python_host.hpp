#pragma once
// The host of a run started from Python: the module's lines kept (not
// printed), an interrupt flag of this run alone that the waiting caller
// sets, and the progress counters it reads.

#include <atomic>
#include <string>
#include <vector>

#include "quorvant/console_host.hpp"
#include "quorvant/host.hpp"
#include "runs/progress.hpp"

namespace quorvant::python {

class PythonHost : public HostServices {
 public:
  void print_line(std::string_view text) override { lines_.print_line(text); }
  void check_interrupt() override;
  // Result arrays come from malloc; a numpy array that adopts one frees it
  // with free_result_storage.
  double* allocate(std::size_t count) override;
  void deallocate(double* data) noexcept override;
  void report_progress(double copy, double step) noexcept override {
    (void)copy;
    counters_.record(step);
  }

  // Asks the run to stop at its next interrupt poll. Thread-safe.
  void request_interrupt() noexcept { interrupt_.store(true, std::memory_order_relaxed); }
  bool interrupt_requested() const noexcept { return interrupt_.load(std::memory_order_relaxed); }

  // The lines printed so far, without their newlines.
  std::vector<std::string> lines() const;
  std::int64_t copies_done() const noexcept { return counters_.copies_done.load(std::memory_order_relaxed); }
  std::int64_t steps_done() const noexcept { return counters_.steps_done.load(std::memory_order_relaxed); }

 private:
  ConsoleHost lines_{nullptr, true};
  std::atomic<bool> interrupt_{false};
  ProgressCounters counters_;
};

void free_result_storage(void* data) noexcept;

}  // namespace quorvant::python
