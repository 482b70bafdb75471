// Progress of a run for the caller.

#include "python/progress_display.hpp"

#include <string>

#include "runs/progress.hpp"

namespace py = pybind11;

namespace quorvant::python {

// Reports a run's counters to a Python callable or as a status line, a choice made once at
// construction. Callability is tested before truth, because a function is also true and would
// otherwise get the line; a target that is neither shows nothing.
ProgressDisplay::ProgressDisplay(py::object target, std::int64_t copies, std::int64_t steps)
    : target_(std::move(target)), copies_(copies), steps_(steps), start_(std::chrono::steady_clock::now()) {
  callable_ = PyCallable_Check(target_.ptr()) != 0;
  line_ = !callable_ && py::bool_(target_);
}

void ProgressDisplay::update(const PythonHost& host, bool last) {
  const std::int64_t copies_done = host.copies_done();
  const std::int64_t steps_done = host.steps_done();
  const auto now = std::chrono::steady_clock::now();
  if (callable_) {
    // The shown counts start at -1, so the first update reaches the callable even at zero copies
    // and zero steps.
    if (copies_done == shown_copies_ && steps_done == shown_steps_) return;
    shown_copies_ = copies_done;
    shown_steps_ = steps_done;
    target_(copies_done, copies_, steps_done, copies_ * steps_);
  } else if (line_) {
    if (!last && now - drawn_ < std::chrono::milliseconds(500)) return;
    drawn_ = now;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const std::string text = progress_text(copies_done, copies_, steps_done, steps_, elapsed);
    py::object err = py::module_::import("sys").attr("stderr");
    // The carriage return makes each text overwrite the one before; only the last ends the line.
    err.attr("write")("\r" + text + (last ? "\n" : ""));
    err.attr("flush")();
  }
}

}  // namespace quorvant::python
