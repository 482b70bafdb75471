// The Results class, and the results of a run handed to it without a copy.

#include "python/result_object.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <sstream>
#include <vector>

#include "io/result_values.hpp"
#include "python/numpy_arrays.hpp"
#include "python/path_text.hpp"
#include "quorvant/choice_names.hpp"

namespace py = pybind11;

namespace quorvant::python {

namespace {

// Builds the Results object of a run and defines the Python class that presents it. results_of_run
// moves the storage out of the parameters and result arrays into numpy, so the caller must not use
// those arrays afterwards, and adds the console lines, the summary and the finished copies. The
// class shows these through properties without setters, with each result reachable both as an
// attribute and by subscript.
std::vector<double>& storage_of(OwnedParameters& owned, const char* name) {
  // input_number counts from 1 and storage from 0, so input 1 lies in storage[0].
  return owned.storage[static_cast<std::size_t>(input_number(name) - 1)];
}

py::object json_loads(const std::string& text) { return py::module_::import("json").attr("loads")(text); }

std::string repr(const ResultsObject& r) {
  std::ostringstream out;
  // For an incomplete run with 3 finished copies the text begins "<quorvant.Results: 3 finished
  // copies (incomplete)", followed by each array's name and shape.
  out << "<quorvant.Results: " << py::len(r.finished_copies) << " finished copies"
      << (r.complete ? "" : " (incomplete)");
  for (const auto& [name, array] : r.arrays) {
    out << ", " << name.cast<std::string>() << " " << py::str(array.attr("shape")).cast<std::string>();
  }
  out << ">";
  if (!r.summary_text.empty()) out << "\n" << r.summary_text;
  return out.str();
}

py::object result_array(const ResultsObject& r, const std::string& name) {
  // Python sees a KeyError, from the attribute as well as from the subscript. It can arise for
  // results read from a file that lacks one of the arrays.
  if (!r.arrays.contains(name)) throw py::key_error("no result named '" + name + "'");
  return r.arrays[py::str(name)];
}

}  // namespace

void add_results_class(py::module_& module) {
  // Held in a named string so that the c_str() passed below stays valid while the property is
  // being defined.
  const std::string rotation_doc = "The rotation scheme of the run: " + choice_list(rotation_scheme_names());
  auto results = py::class_<ResultsObject>(module, "Results",
                                           "The results of a run: the 7 result arrays (numpy, the documented "
                                           "shapes) as attributes and by name, the console lines, the summary.");
  for (const char* name : kResultNames) {
    // The getter lives as long as the class, so it captures its own copy of the name.
    const std::string key = name;
    results.def_property_readonly(name, [key](const ResultsObject& r) { return result_array(r, key); });
  }
  results.def_readonly("console", &ResultsObject::console, "The module's console lines, without newlines")
      .def_readonly("summary", &ResultsObject::summary,
                    "The summary figures as a dict (as `quorvant run --summary json` prints them; null figures "
                    "are None), or None")
      .def_readonly("summary_text", &ResultsObject::summary_text, "The summary as the command line prints it")
      .def_readonly("finished_copies", &ResultsObject::finished_copies, "1-based numbers of the finished copies")
      .def_readonly("complete", &ResultsObject::complete, "Whether every copy finished")
      .def_property_readonly(
          "rotation", [](const ResultsObject& r) { return std::string(rotation_scheme_name(r.rotation)); },
          rotation_doc.c_str())
      .def_readonly("quat_track", &ResultsObject::quat_track,
                    "The ion's orientation quaternion after every step (4 x S x K, scalar part first) in "
                    "molecular mode, else None; not among the 7 results, not in the result files")
      .def_readonly("encounter_track", &ResultsObject::encounter_track,
                    "The ion-gas encounters that ended in every step (3 x S x K: their number, the sum of g^2 and "
                    "the sum of g^2 (1 - cos chi)), when every step was kept, else None; not among the 7 results, "
                    "but written to and read from the result files")
      .def_property_readonly(
          "arrays", [](const ResultsObject& r) { return py::dict(r.arrays); },
          "The result arrays by name, in output order")
      .def(
          "save", [](const ResultsObject& r, const py::handle& path) { save_results(r, path_text(path)); },
          py::arg("path"),
          "Writes a result file as `quorvant run --output` does (.json: the summary, the console lines and the "
          "results; .mat: the results and the struct 'summary').")
      .def("__getitem__", &result_array)
      .def("keys", [](const ResultsObject& r) { return py::list(r.arrays.attr("keys")()); })
      .def("__repr__", &repr);
}

py::object results_of_run(OwnedParameters& owned, ResultArrays& results, const PythonHost& host,
                          const std::optional<PhysicalSummary>& summary) {
  ResultsObject r;
  const ParameterRecord& p = owned.record;
  // The vector gives up its buffer while the extents come from the record, so rows and cols must
  // still be set at this point.
  r.arrays[kResultNames[0]] =
      adopt_vector(std::move(storage_of(owned, "Particlevpar")), {p.Particlevpar.rows, p.Particlevpar.cols});
  r.arrays[kResultNames[1]] =
      adopt_vector(std::move(storage_of(owned, "collisionguest")), {p.collisionguest.rows, p.collisionguest.cols});
  // numpy now owns the storage of these two inputs, so the record's views are emptied. p refers to
  // the same record, hence its extents had to be read first.
  owned.record.Particlevpar = {};
  owned.record.collisionguest = {};
  // The order must match kResultNames from its third name on, as in save_results: vel_track goes
  // to index 2 and carry_time to index 6.
  HostArray* created[] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time,
                          &results.carry_time};
  for (std::size_t i = 0; i < 5; ++i) r.arrays[kResultNames[i + 2]] = adopt_host_array(*created[i]);
  // A track without elements was not kept by the run, and becomes None instead of an empty array.
  r.quat_track =
      results.quat_track.numel() > 0 ? py::object(adopt_host_array(results.quat_track)) : py::object(py::none());
  r.encounter_track = results.encounter_track.numel() > 0 ? py::object(adopt_host_array(results.encounter_track))
                                                          : py::object(py::none());
  r.rotation = results.rotation;
  for (const std::string& line : host.lines()) r.console.append(line);
  if (summary) {
    r.summary_json = format_summary_json(*summary);
    r.summary = json_loads(r.summary_json);
    r.summary_text = format_summary_text(*summary);
  } else {
    // summary_json and summary_text stay empty here, so repr shows only its first line.
    r.summary = py::none();
  }
  const std::vector<std::int64_t> finished = finished_copy_numbers(results);
  for (std::int64_t k : finished) r.finished_copies.append(k);
  // copy_finished has one flag per copy: with 4 flags and 3 finished numbers the run is
  // incomplete.
  r.complete = finished.size() == results.copy_finished.size();
  return py::cast(std::move(r));
}

}  // namespace quorvant::python
