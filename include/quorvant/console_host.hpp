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
  void begin_copy(double copy) noexcept override;

  // The lines printed so far, each as printed (with its newline), in the
  // order they were printed.
  std::vector<std::string> lines() const;
  // The same lines with the prologue's first and then each copy's in copy
  // order (a copy's own lines in the order printed): the same for any number
  // of threads or processes.
  // copies (if given) receives the copy of each line (0: the prologue).
  std::vector<std::string> lines_in_copy_order(std::vector<double>* copies = nullptr) const;

  // Async-signal-safe: a signal handler may call it.
  static void request_interrupt(int signal_number) noexcept;
  static void clear_interrupt() noexcept;
  static int interrupt_signal() noexcept;  // 0 when none was requested

 private:
  std::FILE* out_;
  bool keep_;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  std::vector<double> line_copies_;  // the copy of each kept line (0: prologue)
};

// The copy whose lines the calling thread prints (as set by begin_copy; 0
// before any copy). For hosts that pass lines on.
double current_copy_of_thread() noexcept;

}  // namespace quorvant
