#pragma once
// quorvant.Results: the 7 results of a run as numpy arrays (Fortran order,
// the documented shapes), the console lines, the summary and which copies
// finished. Also what quorvant.load_results reads back from a result file.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/summary.hpp"
#include "python/python_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/simulation_options.hpp"

namespace quorvant::python {

struct ResultsObject {
  pybind11::dict arrays;           // result name -> numpy array, in output order
  pybind11::list console;          // lines without their newline
  pybind11::object summary;        // dict as `quorvant run --summary json` prints it, or None
  std::string summary_text;        // the command line's text summary ("" without one)
  pybind11::list finished_copies;  // 1-based copy numbers
  bool complete = true;
  std::string summary_json;                             // the summary as the JSON result file holds it ("" without one)
  RotationScheme rotation = RotationScheme::written;    // the rotation scheme that ran
  pybind11::object quat_track;                          // 4 x S x K orientation history (molecular mode), or None
  pybind11::object encounter_track = pybind11::none();  // 3 x S x K encounter record, or None
};

void add_results_class(pybind11::module_& module);

// The results of a run, taking over its arrays (no copy). Results 1 and 2 are
// the storage of the in/out inputs of `owned`.
pybind11::object results_of_run(OwnedParameters& owned, ResultArrays& results, const PythonHost& host,
                                const std::optional<PhysicalSummary>& summary);

// The results read back from a .json or .mat result file (result_files.cpp).
pybind11::object results_of_file(const std::string& path);

// Writes a result file as `quorvant run --output` does: the format from the
// extension (.json or .mat).
void save_results(const ResultsObject& results, const std::string& path);

}  // namespace quorvant::python
