#pragma once
// The stand-in host of the tests: keeps every printed line and every
// progress report, counts the interrupt polls and, when asked, answers every
// poll from a given one on with an interrupt, or fails a line that starts with
// a given text. Safe to call from several threads at once, like every host.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quorvant/host.hpp"

namespace quorvant::testing {

class RecordingHost : public HostServices {
 public:
  // Never interrupts.
  RecordingHost() = default;
  // Interrupts poll number `interrupt_from` (1-based) and every later one.
  explicit RecordingHost(std::int64_t interrupt_from) : interrupt_from_(interrupt_from) {}
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // print_line throws std::runtime_error for a line that starts with `prefix`.
  void fail_line_starting_with(std::string prefix) { failing_prefix_ = std::move(prefix); }

  void print_line(std::string_view text) override {
    if (!failing_prefix_.empty() && text.substr(0, failing_prefix_.size()) == failing_prefix_)
      throw std::runtime_error("the test host failed the line on purpose");
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.emplace_back(text);
  }
  void report_progress(double copy, double step) noexcept override {
    const std::lock_guard<std::mutex> lock(mutex_);
    progress_[copy].push_back(step);
  }
  void check_interrupt() override {
    const std::int64_t poll = polls_.fetch_add(1, std::memory_order_relaxed) + 1;
    if (interrupt_from_ > 0 && poll >= interrupt_from_) {
      interrupted_.store(true);
      throw InterruptError("Quorvant: the test host interrupted the run");
    }
  }

  std::vector<std::string> lines() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  // The steps reported by each copy, in the order reported.
  std::map<double, std::vector<double>> progress() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return progress_;
  }
  std::int64_t polls() const { return polls_.load(); }
  // Whether this host has raised an interrupt.
  bool interrupted() const { return interrupted_.load(); }

 private:
  std::int64_t interrupt_from_ = 0;
  std::string failing_prefix_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::map<double, std::vector<double>> progress_;
  std::atomic<std::int64_t> polls_{0};
  std::atomic<bool> interrupted_{false};
};

}  // namespace quorvant::testing
