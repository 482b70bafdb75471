// The sampled encounters from Python.

#include "python/sample_call.hpp"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "python/background_call.hpp"
#include "python/exceptions.hpp"
#include "python/input_dict.hpp"
#include "python/python_host.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/quorvant.hpp"
#include "runs/run_limits.hpp"
#include "sampling/sampled_report.hpp"

namespace py = pybind11;

namespace quorvant::python {
namespace {

// Runs one sampled cross section for Python: the mapping becomes owned parameters, the request is
// checked into options, and the sampling then runs on a background thread. Meanwhile the calling
// thread waits in short turns and looks for Python signals between them; a signal sets the
// interrupt flag of the host that the worker also uses. The worker writes the result by reference,
// so it is joined before the result is read and turned into a dict or into an exception that
// carries it.
constexpr const char* kSource = "quorvant.sample";

[[noreturn]] void reject_option(const std::string& what) {
  host_raise_error(kBadInputIdentifier, std::string(kSource) + ": " + what);
}

// A value in the request goes before the study's own. The names are resolved here, before the
// thread starts, so that a misspelt choice is rejected without sampling anything.
SamplingOptions sampling_options(const SampleRequest& request, const OwnedParameters& owned) {
  const ParameterRecord& params = owned.record;
  if (request.threads && (*request.threads < 1 || *request.threads > kMaxThreads))
    reject_option("threads must lie between 1 and " + std::to_string(kMaxThreads));
  std::optional<RotationScheme> rotation;
  if (request.rotation) {
    rotation = rotation_scheme_from_name(*request.rotation);
    if (!rotation)
      reject_option("rotation must be " + choice_list(rotation_scheme_names(), "'") + " (it is '" + *request.rotation +
                    "')");
  }
  const std::optional<EncounterSteps> steps = encounter_steps_from_name(request.steps);
  if (!steps)
    reject_option("steps must be " + choice_list(encounter_steps_names(), "'") + " (it is '" + request.steps + "')");
  const std::optional<GasModel> gas_model = gas_model_from_name(request.gas_model);
  if (!gas_model)
    reject_option("gas_model must be " + choice_list(gas_model_names(), "'") + " (it is '" + request.gas_model + "')");
  SamplingOptions options;
  options.precision = request.precision;
  options.max_trajectories = request.max_trajectories;
  options.seed = request.seed ? *request.seed : params.seed;
  options.threads = 0;  // the background thread's OpenMP count holds
  options.rotation = choose_rotation(rotation, owned.rotation, RotationScheme::conserving).scheme;
  options.ion_rotates = !request.fixed_orientation;
  options.steps = *steps;
  options.gas_model = *gas_model;
  return options;
}

// The dict is made by parsing the summary's JSON text, so its keys and nesting are those of the
// JSON form.
py::object as_dict(const SampledCrossSection& result) {
  return py::module_::import("json").attr("loads")(sampled_summary_json(result).dump());
}

}  // namespace

py::object sample_study(const py::handle& params, const SampleRequest& request) {
  OwnedParameters owned = parameters_from_mapping(params, std::nullopt, kSource);
  const SamplingOptions options = sampling_options(request, owned);

  PythonHost host;
  SampledCrossSection result;
  std::optional<py::error_already_set> python_error;
  {
    BackgroundCall call(request.threads, [&owned, &options, &host, &result] {
      result = sample_cross_section(owned.record, options, host);
    });
    while (!call.wait_a_while()) {
      // After the first Python exception the loop just waits for the worker to stop; a second
      // Ctrl-C is not looked at and cannot replace the stored one.
      if (python_error) continue;
      if (PyErr_CheckSignals() != 0) {
        // The default constructor takes over the exception that PyErr_CheckSignals left pending,
        // so it must run directly after that call reports one.
        python_error.emplace();
        host.request_interrupt();
      }
    }
    call.join();
    if (call.failure()) {
      try {
        std::rethrow_exception(call.failure());
      } catch (const std::invalid_argument& error) {
        raise_host_error(HostError(kBadInputIdentifier, std::string(kSource) + ": " + error.what()));
      } catch (const HostError& error) {
        raise_host_error(error);
      }
    }
  }
  // An exception other than KeyboardInterrupt, raised by a Python signal handler, goes on
  // unchanged. For a KeyboardInterrupt the way the sampling ended decides, so that completed
  // rounds can travel with the exception.
  if (python_error && !python_error->matches(PyExc_KeyboardInterrupt)) throw std::move(*python_error);
  if (result.end == SamplingEnd::interrupted)
    raise_interrupted("Quorvant: the sampling was interrupted; the results hold the " + std::to_string(result.rounds) +
                          " rounds completed",
                      result.rounds > 0 ? as_dict(result) : py::object(py::none()));
  return as_dict(result);
}

}  // namespace quorvant::python
