#pragma once
// The host services of the MEX binding: console lines through the host,
// the host's interrupt flag, and result storage from the host's allocator.

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mex/root_context.hpp"
#include "quorvant/host.hpp"

namespace quorvant::mexrt {

class MexHost : public HostServices {
 public:
  // Created on the host's calling thread, for one call.
  explicit MexHost(RootContext& root);

  // On the calling thread: straight to the host console (after the lines
  // that worker threads have queued). On a worker thread: the whole line is
  // queued under the module lock, for the calling thread to show.
  void print_line(std::string_view text) override;
  // Throws InterruptError when the host's interrupt flag is set. On the
  // calling thread it first shows the queued lines.
  void check_interrupt() override;
  // Host allocator, so that output arrays can adopt the storage. Calling
  // thread only (the host's allocator is not thread-safe).
  double* allocate(std::size_t count) override;
  void deallocate(double* data) noexcept override;

  // Shows the queued worker lines; calling thread only.
  void flush_worker_lines();

 private:
  bool on_calling_thread() const { return std::this_thread::get_id() == calling_thread_; }

  RootContext& root_;
  std::thread::id calling_thread_;
  std::vector<std::string> queued_;  // guarded by the module lock
};

}  // namespace quorvant::mexrt
