// Console host: whole lines under a lock, interrupt flag set from a signal.

#include "quorvant/console_host.hpp"

#include <algorithm>
#include <atomic>
#include <numeric>

namespace quorvant {
namespace {
// Set by a signal handler, read by every worker thread's interrupt poll.
std::atomic<int> g_interrupt_signal{0};
// The copy whose lines this thread prints.
thread_local double t_current_copy = 0;
}  // namespace

// Reads a thread-local value, so each thread sees its own copy number, which is 0 until begin_copy
// runs on that same thread.
double current_copy_of_thread() noexcept { return t_current_copy; }

void ConsoleHost::begin_copy(double copy) noexcept { t_current_copy = copy; }

// One lock covers both the stream and the kept list, so lines from several threads neither
// interleave nor differ in order between the two. No newline is added here.
void ConsoleHost::print_line(std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (out_ != nullptr) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
  }
  if (keep_) {
    // Both vectors grow together under the lock: entry i of line_copies_ belongs to lines_[i],
    // which lines_in_copy_order relies on.
    lines_.emplace_back(text);
    line_copies_.push_back(t_current_copy);
  }
}

// Polling leaves the flag set, so every thread that polls throws until clear_interrupt runs.
void ConsoleHost::check_interrupt() {
  if (g_interrupt_signal.load(std::memory_order_relaxed) != 0) {
    throw InterruptError("Quorvant: the run was interrupted");
  }
}

std::vector<std::string> ConsoleHost::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<std::string> ConsoleHost::lines_in_copy_order(std::vector<double>* copies) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::size_t> order(lines_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Sorts indices, not lines; stability keeps print order within a copy. Copies 2, 1, 2 give the
  // order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return line_copies_[a] < line_copies_[b]; });
  std::vector<std::string> sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order) sorted.push_back(lines_[i]);
  if (copies != nullptr) {
    copies->clear();
    for (std::size_t i : order) copies->push_back(line_copies_[i]);
  }
  return sorted;
}

void ConsoleHost::request_interrupt(int signal_number) noexcept {
  // Zero means no interrupt, so a signal number of 0 is stored as 2 to still register.
  g_interrupt_signal.store(signal_number == 0 ? 2 : signal_number, std::memory_order_relaxed);
}

void ConsoleHost::clear_interrupt() noexcept { g_interrupt_signal.store(0, std::memory_order_relaxed); }

int ConsoleHost::interrupt_signal() noexcept { return g_interrupt_signal.load(std::memory_order_relaxed); }

}  // namespace quorvant
