// One run from Python. The simulation runs on a thread of its own while the
// calling thread, without the interpreter lock, waits for it and every
// tenth of a second takes the lock to let Python handle signals (Ctrl-C
// raises KeyboardInterrupt there, in the main thread) and to show progress.
// An exception there sets the run's interrupt flag: the copies stop at
// their next poll and the finished ones are kept, as on the command line.

#include "python/run_call.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "analysis/partial_results.hpp"
#include "analysis/run_checks.hpp"
#include "analysis/summary.hpp"
#include "io/result_values.hpp"
#include "numerics/fix_count.hpp"
#include "python/background_call.hpp"
#include "python/exceptions.hpp"
#include "python/input_dict.hpp"
#include "python/progress_display.hpp"
#include "python/python_host.hpp"
#include "python/result_object.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/quorvant.hpp"
#include "runs/run_limits.hpp"

namespace py = pybind11;

namespace quorvant::python {

namespace {

constexpr const char* kSource = "quorvant.run";

[[noreturn]] void reject_option(const std::string& what) {
  host_raise_error(kBadInputIdentifier, std::string(kSource) + ": " + what);
}

void check_request(const RunRequest& request) {
  if (request.threads && (*request.threads < 1 || *request.threads > kMaxThreads)) {
    reject_option("threads must lie between 1 and " + std::to_string(kMaxThreads) + " (it is " +
                  std::to_string(*request.threads) + ")");
  }
  if (request.charge && (*request.charge == 0 || std::abs(*request.charge) > 1000)) {
    reject_option("charge must be a nonzero integer between -1000 and 1000");
  }
  if (request.burn_in_ns && !(std::isfinite(*request.burn_in_ns) && *request.burn_in_ns >= 0)) {
    reject_option("burn_in_ns must be a finite number of nanoseconds, at least 0");
  }
  if (request.rotation && !rotation_scheme_from_name(*request.rotation)) {
    reject_option("rotation must be " + choice_list(rotation_scheme_names(), "'") + " (it is '" + *request.rotation +
                  "')");
  }
}

// As the command line: the option, else the inputs' "rotation", else written.
RotationChoice rotation_choice(const RunRequest& request, const OwnedParameters& owned) {
  std::optional<RotationScheme> option;
  if (request.rotation) option = rotation_scheme_from_name(*request.rotation);  // checked by check_request
  return choose_rotation(option, owned.rotation, RotationScheme::written);
}

// As the command line: the rotation scheme, the orientation history for the
// summary's rotational temperature and the encounter record.
SimulationOptions simulation_options(const RunRequest& request, const OwnedParameters& owned) {
  SimulationOptions simulation;
  simulation.rotation = rotation_choice(request, owned).scheme;
  simulation.record_orientation = true;
  simulation.record_encounters = true;  // for the cross section from the encounters
  return simulation;
}

SummaryOptions summary_options(const RunRequest& request, const OwnedParameters& owned) {
  SummaryOptions options;
  options.rotation_source = rotation_choice(request, owned).source;
  if (request.charge) options.charge = *request.charge;
  if (request.burn_in_ns) options.burn_in_ns = *request.burn_in_ns;
  return options;
}

// NaN over the results of the copies that did not finish, as the command
// line marks them, and over their orientation history.
void blank_unfinished(ParameterRecord& params, ResultArrays& results) {
  blank_unfinished_copies(params, results);
  if (results.quat_track.numel() == 0) return;
  const std::size_t per_copy = results.quat_track.numel() / results.copy_finished.size();
  for (std::size_t k = 0; k < results.copy_finished.size(); ++k) {
    if (results.copy_finished[k] != 0) continue;
    std::fill_n(results.quat_track.data() + per_copy * k, per_copy, std::nan(""));
  }
}

}  // namespace

py::object run_study(const py::handle& params, const RunRequest& request) {
  check_request(request);
  OwnedParameters owned = parameters_from_mapping(params, request.copies, kSource);
  // A bad input is rejected here, before any copy runs, by the command line's checks.
  check_physical_sense(owned.record);
  check_preconditions(owned.record);
  const py::object warn = py::module_::import("warnings").attr("warn");
  for (const std::string& warning : physical_warnings(owned.record)) {
    warn(std::string(kSource) + ": " + warning, py::handle(PyExc_UserWarning), 2);
  }
  const SummaryOptions options = summary_options(request, owned);

  PythonHost host;
  ResultArrays results;
  ProgressDisplay display(request.progress, fix_count(owned.record.threadc), fix_count(owned.record.ttotal));
  std::optional<py::error_already_set> python_error;  // raised while waiting: Ctrl-C, or the progress callable
  auto handle_python = [&](bool last) {
    if (python_error) return;
    try {
      if (!last && PyErr_CheckSignals() != 0) throw py::error_already_set();
      display.update(host, last);
    } catch (py::error_already_set& error) {
      python_error.emplace(std::move(error));
      host.request_interrupt();
    } catch (...) {
      host.request_interrupt();  // the worker stops before it is joined
      throw;
    }
  };
  {
    BackgroundCall worker(request.threads, [&owned, &host, &results, options = simulation_options(request, owned)] {
      Quorvant(owned.record, host, results, options);
    });
    while (!worker.wait_a_while()) handle_python(false);
    worker.join();
    handle_python(true);
    if (worker.failure()) {
      try {
        std::rethrow_exception(worker.failure());
      } catch (const InterruptError&) {
        // Only this run's flag stops it: the waiting side asked for it.
      } catch (const HostError& error) {
        if (results.copy_finished.empty()) raise_host_error(error);  // nothing ran
        if (!python_error) {
          // As the command line: the summary of the finished copies, the others marked NaN.
          std::optional<PhysicalSummary> summary;
          if (!finished_copy_numbers(results).empty()) summary = summary_of_finished(owned.record, results, options);
          blank_unfinished(owned.record, results);
          raise_host_error(error, results_of_run(owned, results, host, summary));
        }
      }
    }
  }

  std::optional<PhysicalSummary> summary;
  if (!finished_copy_numbers(results).empty() || results.copy_finished.empty()) {
    summary = summary_of_finished(owned.record, results, options);
  }
  const bool complete = finished_copy_numbers(results).size() == results.copy_finished.size();
  if (!complete) blank_unfinished(owned.record, results);
  const std::size_t finished = finished_copy_numbers(results).size();
  const std::size_t copies = results.copy_finished.size();

  if (python_error && !python_error->matches(PyExc_KeyboardInterrupt)) throw std::move(*python_error);
  if (python_error || !complete) {
    py::object kept = finished > 0 ? results_of_run(owned, results, host, summary) : py::object(py::none());
    raise_interrupted("Quorvant: the run was interrupted; " + std::to_string(finished) + " of " +
                          std::to_string(copies) + " copies finished",
                      kept);
  }
  return results_of_run(owned, results, host, summary);
}

}  // namespace quorvant::python
