#pragma once
// The stand-in host of the tests: keeps every printed line, counts the
// interrupt polls and, when asked, answers every poll from a given one on
// with an interrupt. Safe to call from several threads at once, like every
// host.

#include <atomic>
#include <cstdint>
#include <mutex>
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

  void print_line(std::string_view text) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    lines_.emplace_back(text);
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
  std::int64_t polls() const { return polls_.load(); }
  // Whether this host has raised an interrupt.
  bool interrupted() const { return interrupted_.load(); }

 private:
  std::int64_t interrupt_from_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::atomic<std::int64_t> polls_{0};
  std::atomic<bool> interrupted_{false};
};

}  // namespace quorvant::testing
