#pragma once
// Progress of a run for the caller: a callable gets (copies_done, copies,
// steps_done, steps) whenever they changed; True draws the command line's
// status line on sys.stderr twice a second. Called with the interpreter
// lock held.

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>

#include "python/python_host.hpp"

namespace quorvant::python {

class ProgressDisplay {
 public:
  ProgressDisplay(pybind11::object target, std::int64_t copies, std::int64_t steps);
  // last: the run has ended (a final call or line).
  void update(const PythonHost& host, bool last);

 private:
  pybind11::object target_;
  bool callable_ = false;
  bool line_ = false;
  std::int64_t copies_, steps_;
  std::int64_t shown_copies_ = -1, shown_steps_ = -1;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace quorvant::python
