// Host services of the MEX binding.

#include "mex/mex_host.hpp"

#include <limits>
#include <utility>

#include "mex.h"

namespace quorvant::mexrt {

namespace {

// Implements console output, interrupt polling and result storage for one call. Lines from worker
// threads collect in queued_, which push_line and take_lines reach through root_.lock_function.
// They stay there until the calling thread prints, checks for an interrupt or calls
// flush_worker_lines.
struct QueuedLine {
  std::vector<std::string>* queue;
  std::string_view text;
};

void push_line(void* context, void* data) {
  (void)context;
  auto* line = static_cast<QueuedLine*>(data);
  // Stores an owned string, so the caller's text need only last until print_line returns.
  line->queue->emplace_back(line->text);
}

void take_lines(void* context, void* data) {
  static_cast<std::vector<std::string>*>(data)->swap(*static_cast<std::vector<std::string>*>(context));
}

void show(std::string_view text) {
  // One call per line, so that the host never shows part of a line.
  mexPrintf("%.*s", static_cast<int>(text.size()), text.data());
}

}  // namespace

MexHost::MexHost(RootContext& root) : root_(root), calling_thread_(std::this_thread::get_id()) {}

void MexHost::print_line(std::string_view text) {
  if (on_calling_thread()) {
    flush_worker_lines();
    show(text);
    return;
  }
  QueuedLine line{&queued_, text};
  root_.lock_function(&push_line, nullptr, &line);
}

void MexHost::check_interrupt() {
  if (on_calling_thread()) flush_worker_lines();
  if (root_.interrupt_pending != nullptr && root_.interrupt_pending()) throw InterruptError();
}

double* MexHost::allocate(std::size_t count) {
  if (!on_calling_thread()) {
    host_raise_error("quorvant:mex:allocation", "Quorvant: result storage may only be requested on the calling thread");
  }
  // Without this test the product below could wrap round and yield too small a block.
  if (count > std::numeric_limits<std::size_t>::max() / sizeof(double)) throw std::bad_alloc();
  // A count of 0 still asks for one element, so a null result means failure.
  void* p = mxMalloc((count == 0 ? 1 : count) * sizeof(double));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<double*>(p);
}

void MexHost::deallocate(double* data) noexcept { mxFree(data); }

void MexHost::flush_worker_lines() {
  std::vector<std::string> lines;
  // Swapping into a local vector keeps the lock short: printing starts after it is released.
  root_.lock_function(&take_lines, &queued_, &lines);
  for (const std::string& line : lines) show(line);
}

}  // namespace quorvant::mexrt
