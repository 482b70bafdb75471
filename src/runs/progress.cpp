// The progress display: counters bumped by the loop, a thread that draws.

#include "runs/progress.hpp"

#include <cmath>

namespace quorvant {

namespace {

// Turns the run's counters into a status text and keeps that text from mixing with the module's
// own lines. The constructor starts a thread whose loop calls draw, which formats the counters
// through progress_text, until finish sets stop_ and joins it. Lines and redraws share line_shown_
// under display_mutex_, while stop_ has a mutex of its own.
std::string clock_text(double seconds) {
  // Rounding before the split carries over cleanly: 3599.6 s becomes 3600 and prints as 1:00:00.
  const long long total = static_cast<long long>(std::llround(seconds));
  char buffer[32];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", total / 60, total % 60);
  }
  return buffer;
}

}  // namespace

std::string progress_text(std::int64_t copies_done, std::int64_t copies, std::int64_t steps_done,
                          std::int64_t steps_per_copy, double elapsed_seconds) {
  // The share of the work done: by steps, or by copies when a copy has none.
  const double total_steps = static_cast<double>(copies) * static_cast<double>(steps_per_copy);
  double done = 0;
  if (total_steps > 0) {
    done = static_cast<double>(steps_done) / total_steps;
  } else if (copies > 0) {
    done = static_cast<double>(copies_done) / static_cast<double>(copies);
  }
  // Keeps the percentage at 100 or below and the time left from turning negative.
  if (done > 1) done = 1;
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "progress: %lld/%lld copies, %lld/%.0f steps (%.1f%%), elapsed %s",
                static_cast<long long>(copies_done), static_cast<long long>(copies), static_cast<long long>(steps_done),
                total_steps, 100 * done, clock_text(elapsed_seconds).c_str());
  std::string text = buffer;
  // Assumes the pace so far holds: 30 s at a share of 0.25 gives 30 * 0.75 / 0.25 = 90 s, shown as
  // 1:30. A share of 0 would divide by zero.
  if (done > 0 && done < 1) {
    text += ", about " + clock_text(elapsed_seconds * (1 - done) / done) + " left";
  }
  return text;
}

ProgressHost::ProgressHost(HostServices& inner, std::FILE* display, bool display_is_terminal, std::int64_t copies,
                           std::int64_t steps_per_copy)
    : inner_(inner),
      display_(display),
      terminal_(display_is_terminal),
      copies_(copies),
      steps_per_copy_(steps_per_copy),
      start_(std::chrono::steady_clock::now()) {
  // Started in the body, once every member the loop reads is initialised.
  display_thread_ = std::thread([this] { display_loop(); });
}

ProgressHost::~ProgressHost() { finish(); }

void ProgressHost::print_line(std::string_view text) {
  std::lock_guard<std::mutex> lock(display_mutex_);
  if (line_shown_) {
    std::fputs("\r\033[K", display_);
    std::fflush(display_);
    line_shown_ = false;
  }
  // Still under the lock, so no redraw can land inside the module's line.
  inner_.print_line(text);
}

void ProgressHost::draw(bool final_line) {
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const std::string text =
      progress_text(counters_.copies_done.load(std::memory_order_relaxed), copies_,
                    counters_.steps_done.load(std::memory_order_relaxed), steps_per_copy_, elapsed);
  if (terminal_) {
    if (final_line) {
      if (line_shown_) std::fputs("\r\033[K", display_);
      line_shown_ = false;
    } else {
      // The erase after the text removes the tail of a longer previous line.
      std::fprintf(display_, "\r%s\033[K", text.c_str());
      line_shown_ = true;
    }
  } else {
    std::fprintf(display_, "%s\n", text.c_str());
  }
  std::fflush(display_);
}

void ProgressHost::display_loop() {
  const auto period = terminal_ ? std::chrono::milliseconds(200) : std::chrono::milliseconds(1000);
  std::unique_lock<std::mutex> stop_lock(stop_mutex_);
  // A timeout draws; a set stop_ ends the loop at once, without waiting out the period.
  while (!stop_signal_.wait_for(stop_lock, period, [this] { return stop_; })) {
    std::lock_guard<std::mutex> lock(display_mutex_);
    draw(false);
  }
}

void ProgressHost::finish() {
  {
    // Released before the join, since the waiting thread must retake this mutex to leave its loop.
    std::lock_guard<std::mutex> lock(stop_mutex_);
    if (stop_) return;
    stop_ = true;
  }
  stop_signal_.notify_all();
  if (display_thread_.joinable()) display_thread_.join();
  std::lock_guard<std::mutex> lock(display_mutex_);
  draw(true);
}

}  // namespace quorvant
