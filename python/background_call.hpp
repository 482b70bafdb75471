#pragma once
// A long call of the library on a thread of its own, so that the calling
// thread can wait for it without the interpreter lock and, every tenth of a
// second, take the lock to let Python handle signals and show progress.

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace quorvant::python {

inline constexpr auto kPollInterval = std::chrono::milliseconds(100);

class BackgroundCall {
 public:
  // Starts work on a new thread whose OpenMP thread count is threads (None:
  // the runtime's default). An exception work throws is kept for failure().
  BackgroundCall(std::optional<int> threads, std::function<void()> work);
  ~BackgroundCall();
  BackgroundCall(const BackgroundCall&) = delete;
  BackgroundCall& operator=(const BackgroundCall&) = delete;

  // Waits up to one poll interval without the interpreter lock; true once
  // the call has returned. A thread that finds the interpreter shutting down
  // when it would take the lock back (a daemon thread at the program's exit)
  // sleeps there until the process ends, here and in join.
  bool wait_a_while();
  // Waits for the end without the interpreter lock.
  void join();
  std::exception_ptr failure() const { return failure_; }

 private:
  std::mutex mutex_;
  std::condition_variable done_signal_;
  bool done_ = false;
  std::exception_ptr failure_;
  std::function<void()> work_;
  std::thread thread_;  // last: started once the members above exist
};

}  // namespace quorvant::python
