// The library's long calls on a thread of their own.

#include "python/background_call.hpp"

#include <cxxabi.h>
#include <omp.h>
#include <pybind11/pybind11.h>
#include <unistd.h>

namespace py = pybind11;

namespace quorvant::python {

namespace {

bool interpreter_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
  return Py_IsFinalizing() != 0;
#else
  return _Py_IsFinalizing() != 0;
#endif
}

// A thread of the interpreter (a daemon thread) that finds the interpreter
// shutting down may not run Python again, nor return through the frames of
// the call it made: it sleeps until the process ends.
[[noreturn]] void park_for_good() {
  for (;;) ::pause();
}

// Gives the interpreter lock back to the thread. The interpreter ends a
// thread that asks for the lock while it shuts down by unwinding its stack
// (pthread_exit); unwound through a destructor, that ends the process
// ("terminate called without an active exception"), so the thread is parked
// instead.
void retake_lock(PyThreadState* state) {
  if (interpreter_finalizing()) park_for_good();
  try {
    PyEval_RestoreThread(state);
  } catch (abi::__forced_unwind&) {
    park_for_good();
  }
}

}  // namespace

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
  PyThreadState* state = PyEval_SaveThread();
  bool done = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done = done_signal_.wait_for(lock, kPollInterval, [this] { return done_; });
  }
  retake_lock(state);
  return done;
}

void BackgroundCall::join() {
  PyThreadState* state = PyEval_SaveThread();
  thread_.join();
  retake_lock(state);
}

}  // namespace quorvant::python
