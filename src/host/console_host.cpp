// Console host: whole lines under a lock, interrupt flag set from a signal.

#include "quorvant/console_host.hpp"

#include <atomic>

namespace quorvant {
namespace {
// Set by a signal handler, read by every worker thread's interrupt poll.
std::atomic<int> g_interrupt_signal{0};
}  // namespace

void ConsoleHost::print_line(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (out_ != nullptr) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
  }
  if (keep_) lines_.emplace_back(text);
}

void ConsoleHost::check_interrupt() {
  if (g_interrupt_signal.load(std::memory_order_relaxed) != 0) {
    throw InterruptError("Quorvant: the run was interrupted");
  }
}

std::vector<std::string> ConsoleHost::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

void ConsoleHost::request_interrupt(int signal_number) noexcept {
  g_interrupt_signal.store(signal_number == 0 ? 2 : signal_number, std::memory_order_relaxed);
}

void ConsoleHost::clear_interrupt() noexcept { g_interrupt_signal.store(0, std::memory_order_relaxed); }

int ConsoleHost::interrupt_signal() noexcept { return g_interrupt_signal.load(std::memory_order_relaxed); }

}  // namespace quorvant
