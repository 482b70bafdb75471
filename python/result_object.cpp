// The Results class and how arrays are handed to numpy without a copy.

#include "python/result_object.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "cli/summary_reader.hpp"
#include "io/result_format.hpp"
#include "io/result_values.hpp"

namespace py = pybind11;

namespace quorvant::python {

namespace {

std::vector<py::ssize_t> fortran_strides(const std::vector<py::ssize_t>& shape) {
  std::vector<py::ssize_t> strides(shape.size());
  py::ssize_t stride = sizeof(double);
  for (std::size_t i = 0; i < shape.size(); ++i) {
    strides[i] = stride;
    stride *= shape[i];
  }
  return strides;
}

std::vector<py::ssize_t> shape_of(const std::vector<std::int64_t>& dims) {
  return std::vector<py::ssize_t>(dims.begin(), dims.end());
}

// A numpy array that owns a malloc'd result array.
py::array adopt_host_array(HostArray& array) {
  const std::vector<py::ssize_t> shape = shape_of(array.dims());
  double* data = array.release();
  py::capsule owner(data, [](void* p) { free_result_storage(p); });
  return py::array_t<double>(shape, fortran_strides(shape), data, owner);
}

// A numpy array that owns a vector's storage.
py::array adopt_vector(std::vector<double>&& values, const std::vector<std::int64_t>& dims) {
  auto* kept = new std::vector<double>(std::move(values));
  if (kept->empty()) kept->reserve(1);
  py::capsule owner(kept, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  const std::vector<py::ssize_t> shape = shape_of(dims);
  return py::array_t<double>(shape, fortran_strides(shape), kept->data(), owner);
}

std::vector<double>& storage_of(OwnedParameters& owned, const char* name) {
  return owned.storage[static_cast<std::size_t>(input_number(name) - 1)];
}

py::object json_loads(const std::string& text) { return py::module_::import("json").attr("loads")(text); }

std::string repr(const ResultsObject& r) {
  std::ostringstream out;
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
  if (!r.arrays.contains(name)) throw py::key_error("no result named '" + name + "'");
  return r.arrays[py::str(name)];
}

}  // namespace

void add_results_class(py::module_& module) {
  auto results = py::class_<ResultsObject>(module, "Results",
                                           "The results of a run: the 7 result arrays (numpy, the documented "
                                           "shapes) as attributes and by name, the console lines, the summary.");
  for (const char* name : kResultNames) {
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
      .def_property_readonly("arrays", [](const ResultsObject& r) { return py::dict(r.arrays); },
                             "The result arrays by name, in output order")
      .def("__getitem__", &result_array)
      .def("keys", [](const ResultsObject& r) { return py::list(r.arrays.attr("keys")()); })
      .def("__repr__", &repr);
}

py::object results_of_run(OwnedParameters& owned, ResultArrays& results, const PythonHost& host,
                          const std::optional<cli::PhysicalSummary>& summary) {
  ResultsObject r;
  const ParameterRecord& p = owned.record;
  r.arrays[kResultNames[0]] =
      adopt_vector(std::move(storage_of(owned, "Particlevpar")), {p.Particlevpar.rows, p.Particlevpar.cols});
  r.arrays[kResultNames[1]] =
      adopt_vector(std::move(storage_of(owned, "collisionguest")), {p.collisionguest.rows, p.collisionguest.cols});
  owned.record.Particlevpar = {};
  owned.record.collisionguest = {};
  HostArray* created[] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time,
                          &results.carry_time};
  for (std::size_t i = 0; i < 5; ++i) r.arrays[kResultNames[i + 2]] = adopt_host_array(*created[i]);
  for (const std::string& line : host.lines()) r.console.append(line);
  if (summary) {
    r.summary = json_loads(cli::format_summary_json(*summary));
    r.summary_text = cli::format_summary_text(*summary);
  } else {
    r.summary = py::none();
  }
  const std::vector<std::int64_t> finished = finished_copy_numbers(results);
  for (std::int64_t k : finished) r.finished_copies.append(k);
  r.complete = finished.size() == results.copy_finished.size();
  return py::cast(std::move(r));
}

py::object results_of_file(const std::string& path) {
  LoadedResults loaded = read_result_file(path);
  ResultsObject r;
  for (const char* name : kResultNames) {
    auto it = loaded.find(name);
    if (it != loaded.end()) r.arrays[name] = adopt_vector(std::move(it->second.data), it->second.dims);
  }
  r.summary = py::none();
  if (result_format_for(path) == ResultFormat::json) {
    // read_result_file has checked the file; the other members are optional.
    std::ifstream in(path);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object()) {
      if (doc.contains("console"))
        for (const auto& line : doc["console"]) r.console.append(line.get<std::string>());
      if (doc.contains("summary")) r.summary = json_loads(doc["summary"].dump());
      if (doc.contains("finished_copies"))
        for (const auto& k : doc["finished_copies"]) r.finished_copies.append(k.get<std::int64_t>());
      if (doc.contains("complete")) r.complete = doc["complete"].get<bool>();
    }
  } else {
    const cli::SummaryValues values = cli::read_summary_values(path);
    if (!values.empty()) {
      py::dict figures;
      for (const auto& [name, value] : values) figures[py::str(name)] = value;
      r.summary = figures;
    }
  }
  return py::cast(std::move(r));
}

}  // namespace quorvant::python
