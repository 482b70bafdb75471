// The Results class and how arrays are handed to numpy without a copy.

#include "python/result_object.hpp"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "cli/summary_reader.hpp"
#include "io/file_errors.hpp"
#include "io/mat_file.hpp"
#include "io/mat_result_writer.hpp"
#include "io/result_format.hpp"
#include "io/result_values.hpp"
#include "python/path_text.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/quorvant.hpp"
#include "quorvant/result_file.hpp"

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

// "finished_copies" and "complete" of a MAT result file.
void read_mat_copies(const std::string& path, ResultsObject& r) {
  MatFile mat(Mat_Open(path.c_str(), MAT_ACC_RDONLY));
  if (!mat) return;
  MatVar finished(Mat_VarRead(mat.get(), "finished_copies"));
  if (finished && finished->class_type == MAT_C_DOUBLE && finished->data != nullptr) {
    const auto* k = static_cast<const double*>(finished->data);
    for (std::size_t i = 0; i < finished->nbytes / sizeof(double); ++i) r.finished_copies.append(static_cast<std::int64_t>(k[i]));
  }
  MatVar rotation(Mat_VarRead(mat.get(), "rotation"));
  if (rotation && rotation->class_type == MAT_C_CHAR && rotation->data != nullptr) {
    r.rotation.assign(static_cast<const char*>(rotation->data), rotation->nbytes);
  }
  MatVar complete(Mat_VarRead(mat.get(), "complete"));
  if (complete && complete->class_type == MAT_C_DOUBLE && complete->data != nullptr && complete->nbytes >= sizeof(double)) {
    r.complete = *static_cast<const double*>(complete->data) == 1;
  }
}

// A result array of r as a 2-D view (results 1 and 2) or a copy in host
// storage (results 3 to 7).
py::array_t<double, py::array::f_style> result_values_of(const ResultsObject& r, const char* name) {
  if (!r.arrays.contains(name)) host_raise_error(kBadInputIdentifier, std::string("Results.save: no result '") + name + "'");
  return py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(r.arrays[py::str(name)]);
}

MutableArrayView matrix_view(const py::array_t<double, py::array::f_style>& a) {
  if (a.ndim() != 2) host_raise_error(kBadInputIdentifier, "Results.save: results 1 and 2 must be 2-D");
  return {const_cast<double*>(a.data()), static_cast<std::int64_t>(a.shape(0)), static_cast<std::int64_t>(a.shape(1))};
}

HostArray host_copy(const py::array_t<double, py::array::f_style>& a, HostServices& storage) {
  std::vector<std::int64_t> dims(a.shape(), a.shape() + a.ndim());
  HostArray copy(storage, dims);
  if (copy.numel() > 0) std::memcpy(copy.data(), a.data(), copy.numel() * sizeof(double));
  return copy;
}

}  // namespace

void save_results(const ResultsObject& r, const std::string& path) {
  const std::optional<ResultFormat> format = result_format_for(path);
  if (!format) reject_file(path, "cannot tell the format of the result file: its name must end in .json or .mat");
  std::vector<py::array_t<double, py::array::f_style>> values;
  for (const char* name : kResultNames) values.push_back(result_values_of(r, name));
  ParameterRecord params;
  params.Particlevpar = matrix_view(values[0]);
  params.collisionguest = matrix_view(values[1]);
  ConsoleHost storage(nullptr, false);
  ResultArrays results;
  HostArray* created[] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time,
                          &results.carry_time};
  for (std::size_t i = 0; i < 5; ++i) *created[i] = host_copy(values[i + 2], storage);
  results.rotation = r.rotation == "conserving" ? RotationScheme::conserving : RotationScheme::written;
  const std::size_t K = values[6].ndim() == 2 ? static_cast<std::size_t>(values[6].shape(1)) : 0;
  results.copy_finished.assign(K, 0);
  for (const py::handle k : r.finished_copies) {
    const auto number = k.cast<std::int64_t>();
    if (number >= 1 && static_cast<std::size_t>(number) <= K) results.copy_finished[static_cast<std::size_t>(number - 1)] = 1;
  }
  std::vector<std::string> lines;
  for (const py::handle line : r.console) lines.push_back(line.cast<std::string>());
  if (*format == ResultFormat::json) {
    std::string summary_json = r.summary_json;
    if (summary_json.empty() && py::isinstance<py::dict>(r.summary)) {
      // A summary read from a MAT-file: its figures, NaN as null.
      py::dict figures;
      for (const auto& [name, value] : py::dict(r.summary)) {
        const double x = value.cast<double>();
        figures[name] = std::isnan(x) ? py::object(py::none()) : py::object(py::float_(x));
      }
      summary_json = py::module_::import("json").attr("dumps")(figures).cast<std::string>();
    }
    write_result_file(path, params, results, lines, summary_json);
  } else {
    // The figures of the summary (its numbers, null as NaN), as the command line writes them.
    std::vector<std::string> names;
    std::vector<double> values_of_figures;
    if (py::isinstance<py::dict>(r.summary)) {
      for (const auto& [name, value] : py::dict(r.summary)) {
        if (PyBool_Check(value.ptr()) || !(value.is_none() || PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr())))
          continue;
        names.push_back(name.cast<std::string>());
        values_of_figures.push_back(value.is_none() ? std::nan("") : value.cast<double>());
      }
    }
    std::vector<NamedValue> figures;
    for (std::size_t i = 0; i < names.size(); ++i) figures.push_back({names[i].c_str(), values_of_figures[i]});
    write_mat_results(path, params, results, figures);
  }
}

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
      .def_readonly("rotation", &ResultsObject::rotation, "The rotation scheme of the run: written or conserving")
      .def_readonly("quat_track", &ResultsObject::quat_track,
                    "The ion's orientation quaternion after every step (4 x S x K, scalar part first) in "
                    "molecular mode, else None; not among the 7 results, not in the result files")
      .def_property_readonly("arrays", [](const ResultsObject& r) { return py::dict(r.arrays); },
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
  r.quat_track = results.quat_track.numel() > 0 ? py::object(adopt_host_array(results.quat_track)) : py::object(py::none());
  r.rotation = rotation_scheme_name(results.rotation);
  for (const std::string& line : host.lines()) r.console.append(line);
  if (summary) {
    r.summary_json = cli::format_summary_json(*summary);
    r.summary = json_loads(r.summary_json);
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
  r.quat_track = py::none();
  if (result_format_for(path) == ResultFormat::json) {
    // read_result_file has checked the file; the other members are optional.
    std::ifstream in(path);
    // ordered_json keeps the members in the order of the file.
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in, nullptr, false);
    if (doc.is_object()) {
      if (doc.contains("console"))
        for (const auto& line : doc["console"]) r.console.append(line.get<std::string>());
      if (doc.contains("summary")) {
        r.summary_json = doc["summary"].dump();
        r.summary = json_loads(r.summary_json);
      }
      if (doc.contains("finished_copies"))
        for (const auto& k : doc["finished_copies"]) r.finished_copies.append(k.get<std::int64_t>());
      if (doc.contains("complete")) r.complete = doc["complete"].get<bool>();
      if (doc.contains("rotation") && doc["rotation"].is_string()) r.rotation = doc["rotation"].get<std::string>();
    }
  } else {
    const cli::SummaryValues values = cli::read_summary_values(path);
    if (!values.empty()) {
      py::dict figures;
      for (const auto& [name, value] : values) figures[py::str(name)] = value;
      r.summary = figures;
    }
    read_mat_copies(path, r);
  }
  return py::cast(std::move(r));
}

}  // namespace quorvant::python
