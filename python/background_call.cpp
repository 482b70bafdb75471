// The library's long calls on a thread of their own.

#include "python/background_call.hpp"

#include <omp.h>
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace quorvant::python {

BackgroundCall::BackgroundCall(std::optional<int> threads, std::function<void()> work)
    : work_(std::move(work)), thread_([this, threads] {
        // Each thread has its own OpenMP thread count; this one starts the parallel loops.
        if (threads) omp_set_num_threads(*threads);
        try {
          work_();
        } catch (...) {
          failure_ = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        done_signal_.notify_all();
      }) {}

BackgroundCall::~BackgroundCall() {
  if (thread_.joinable()) join();
}

bool BackgroundCall::wait_a_while() {
  py::gil_scoped_release unlocked;
  std::unique_lock<std::mutex> lock(mutex_);
  return done_signal_.wait_for(lock, kPollInterval, [this] { return done_; });
}

void BackgroundCall::join() {
  py::gil_scoped_release unlocked;
  thread_.join();
}

}  // namespace quorvant::python
