#pragma once
// Host services of the command line and the tests: lines to a stream (and
// kept, for the results file), an interrupt flag that a signal handler sets.

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "quorvant/host.hpp"

namespace quorvant {

class ConsoleHost : public HostServices {
 public:
  // out: where lines go (nullptr: nowhere). keep_lines: remember every line.
  explicit ConsoleHost(std::FILE* out = stdout, bool keep_lines = true) : out_(out), keep_(keep_lines) {}

  void print_line(std::string_view text) override;
  void check_interrupt() override;

  // The lines printed so far, each as printed (with its newline).
  std::vector<std::string> lines() const;

  // Async-signal-safe: a signal handler may call it.
  static void request_interrupt(int signal_number) noexcept;
  static void clear_interrupt() noexcept;
  static int interrupt_signal() noexcept;  // 0 when none was requested

 private:
  std::FILE* out_;
  bool keep_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace quorvant
