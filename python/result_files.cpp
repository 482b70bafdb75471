// Result files from Python: read back as Results, and written from them as
// the command line writes them.

#include <pybind11/numpy.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis/summary_reader.hpp"
#include "io/file_errors.hpp"
#include "io/mat_file.hpp"
#include "io/mat_result_writer.hpp"
#include "io/result_format.hpp"
#include "io/result_reader.hpp"
#include "io/result_values.hpp"
#include "python/numpy_arrays.hpp"
#include "python/result_object.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/quorvant.hpp"
#include "quorvant/result_file.hpp"

namespace py = pybind11;

namespace quorvant::python {

namespace {

// Converts between result files and the Results object, in both directions and for JSON and MAT.
// Reading moves the arrays of the loaded file into numpy, then goes back to the file for the
// summary, the finished copies and the other members. Saving rebuilds what the file writers take:
// the first two results become views in a parameter record, the others are copied into host
// arrays, and the copy numbers become flags.
py::object json_loads(const std::string& text) { return py::module_::import("json").attr("loads")(text); }

// The scheme a result file names (its "rotation"); a name of none is a fault of the file.
RotationScheme rotation_of_file(const std::string& path, const std::string& name) {
  const std::optional<RotationScheme> scheme = rotation_scheme_from_name(name);
  if (!scheme) {
    reject_file(path, "\"rotation\" names no rotation scheme (\"" + name + "\"; the schemes are " +
                          choice_list(rotation_scheme_names(), "\"", " and ") + ")");
  }
  return *scheme;
}

// "finished_copies", "rotation" and "complete" of a MAT result file.
void read_mat_copies(const std::string& path, ResultsObject& r) {
  MatFile mat(Mat_Open(path.c_str(), MAT_ACC_RDONLY));
  // A file that does not open leaves r as it was, and so does a variable that is missing or of
  // another class: each of the three is optional here.
  if (!mat) return;
  MatVar finished(Mat_VarRead(mat.get(), "finished_copies"));
  if (finished && finished->class_type == MAT_C_DOUBLE && finished->data != nullptr) {
    const auto* k = static_cast<const double*>(finished->data);
    // nbytes covers the whole variable, so the division gives the count for a row or a column
    // alike: 24 bytes are 3 copy numbers.
    for (std::size_t i = 0; i < finished->nbytes / sizeof(double); ++i)
      r.finished_copies.append(static_cast<std::int64_t>(k[i]));
  }
  MatVar rotation(Mat_VarRead(mat.get(), "rotation"));
  if (rotation && rotation->class_type == MAT_C_CHAR && rotation->data != nullptr) {
    // The length is taken from nbytes, so the characters need no terminating null.
    r.rotation = rotation_of_file(path, std::string(static_cast<const char*>(rotation->data), rotation->nbytes));
  }
  MatVar complete(Mat_VarRead(mat.get(), "complete"));
  if (complete && complete->class_type == MAT_C_DOUBLE && complete->data != nullptr &&
      complete->nbytes >= sizeof(double)) {
    r.complete = *static_cast<const double*>(complete->data) == 1;
  }
}

// A result of r as Fortran-ordered doubles (a copy only when it is not).
py::array_t<double, py::array::f_style> result_values_of(const ResultsObject& r, const char* name) {
  if (!r.arrays.contains(name))
    host_raise_error(kBadInputIdentifier, std::string("Results.save: no result '") + name + "'");
  // forcecast also lets other element types, such as integers, be converted to double.
  return py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(r.arrays[py::str(name)]);
}

// The view does not own its data, so the array must outlive it. The cast is there because the
// view's pointer is not const. The number of dimensions is tested first, since shape(1) needs a
// second axis.
MutableArrayView matrix_view(const py::array_t<double, py::array::f_style>& a) {
  if (a.ndim() != 2) host_raise_error(kBadInputIdentifier, "Results.save: results 1 and 2 must be 2-D");
  return {const_cast<double*>(a.data()), static_cast<std::int64_t>(a.shape(0)), static_cast<std::int64_t>(a.shape(1))};
}

HostArray host_copy(const py::array_t<double, py::array::f_style>& a, HostServices& storage) {
  std::vector<std::int64_t> dims(a.shape(), a.shape() + a.ndim());
  HostArray copy(storage, dims);
  // One block copy is enough because f_style guarantees contiguous column-major data, the order
  // host arrays use too. An empty array is skipped, as its pointers need not be valid.
  if (copy.numel() > 0) std::memcpy(copy.data(), a.data(), copy.numel() * sizeof(double));
  return copy;
}

}  // namespace

py::object results_of_file(const std::string& path) {
  LoadedResults loaded = read_result_file(path);
  ResultsObject r;
  // Results enter the dict in the order of kResultNames, whatever the order in the file; one that
  // the file lacks is left out.
  for (const char* name : kResultNames) {
    auto it = loaded.find(name);
    // The move takes only the data; dims of the same entry is still intact when it is read.
    if (it != loaded.end()) r.arrays[name] = adopt_vector(std::move(it->second.data), it->second.dims);
  }
  r.summary = py::none();
  r.quat_track = py::none();
  if (auto it = loaded.find(kEncounterTrackName); it != loaded.end())
    r.encounter_track = adopt_vector(std::move(it->second.data), it->second.dims);
  if (result_format_for(path) == ResultFormat::json) {
    // read_result_file has checked the file; the other members are optional.
    std::ifstream in(path);
    // ordered_json keeps the members in the order of the file.
    const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(in, nullptr, false);
    // The parse ran with exceptions off, so text that fails to parse gives a discarded value,
    // which is not an object, and the members keep their defaults.
    if (doc.is_object()) {
      if (doc.contains("console"))
        for (const auto& line : doc["console"]) r.console.append(line.get<std::string>());
      if (doc.contains("summary")) {
        // The text is kept beside the Python object because save_results prefers it when writing
        // JSON. A null summary becomes the text "null" and a Python None.
        r.summary_json = doc["summary"].dump();
        r.summary = json_loads(r.summary_json);
      }
      if (doc.contains("finished_copies"))
        for (const auto& k : doc["finished_copies"]) r.finished_copies.append(k.get<std::int64_t>());
      if (doc.contains("complete")) r.complete = doc["complete"].get<bool>();
      if (doc.contains("rotation") && doc["rotation"].is_string()) {
        r.rotation = rotation_of_file(path, doc["rotation"].get<std::string>());
      }
    }
  } else {
    const SummaryValues values = read_summary_values(path);
    // summary_json stays empty on this path, which is how save_results knows to build the JSON
    // from the dict.
    if (!values.empty()) {
      py::dict figures;
      for (const auto& [name, value] : values) figures[py::str(name)] = value;
      r.summary = figures;
    }
    read_mat_copies(path, r);
  }
  return py::cast(std::move(r));
}

void save_results(const ResultsObject& r, const std::string& path) {
  const std::optional<ResultFormat> format = result_format_for(path);
  if (!format) reject_file(path, "cannot tell the format of the result file: its name must end in .json or .mat");
  std::vector<py::array_t<double, py::array::f_style>> values;
  // The values follow kResultNames: 0 and 1 are the matrices, 2 to 6 the arrays copied below. The
  // vector must stay alive until the file is written, because params only views its first two
  // entries.
  for (const char* name : kResultNames) values.push_back(result_values_of(r, name));
  ParameterRecord params;
  params.Particlevpar = matrix_view(values[0]);
  params.collisionguest = matrix_view(values[1]);
  // Declared before results so that it is destroyed after the arrays allocated from it.
  ConsoleHost storage(nullptr, false);
  ResultArrays results;
  HostArray* created[] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time,
                          &results.carry_time};
  // The order of created must match kResultNames from its third name on: created[0] takes
  // values[2] and created[4] takes values[6].
  for (std::size_t i = 0; i < 5; ++i) *created[i] = host_copy(values[i + 2], storage);
  if (!r.encounter_track.is_none()) {
    const auto record = py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(r.encounter_track);
    // ensure gives a null object when the conversion fails; a Python error still set must be
    // cleared before another is raised.
    if (!record) {
      PyErr_Clear();
      host_raise_error(kBadInputIdentifier, "Results.save: encounter_track is not an array of numbers");
    }
    results.encounter_track = host_copy(record, storage);
  }
  results.rotation = r.rotation;
  // The number of copies is the second extent of the last result, carry_time; if that is not 2-D
  // there are no flags to set.
  const std::size_t K = values[6].ndim() == 2 ? static_cast<std::size_t>(values[6].shape(1)) : 0;
  results.copy_finished.assign(K, 0);
  for (const py::handle k : r.finished_copies) {
    const auto number = k.cast<std::int64_t>();
    // Copy numbers count from 1 and flags from 0, so copy 3 sets flag 2. Numbers outside 1 to K
    // are ignored.
    if (number >= 1 && static_cast<std::size_t>(number) <= K)
      results.copy_finished[static_cast<std::size_t>(number - 1)] = 1;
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
        // Python's json would write a bare NaN, which is not valid JSON.
        figures[name] = std::isnan(x) ? py::object(py::none()) : py::object(py::float_(x));
      }
      summary_json = py::module_::import("json").attr("dumps")(figures).cast<std::string>();
    }
    write_result_file(path, params, results, lines, summary_json);
  } else {
    // The figures of the summary (its numbers, null as NaN), as the command line writes them.
    // Its words too (truth values, texts, lists of texts), as the command line writes them.
    std::vector<std::string> names;
    std::vector<double> values_of_figures;
    std::vector<std::string> text_names;
    std::vector<NamedText> texts;
    if (py::isinstance<py::dict>(r.summary)) {
      for (const auto& [name, value] : py::dict(r.summary)) {
        // This test must come before PyLong_Check: a Python bool is also an int, and True would
        // otherwise be stored as the figure 1.
        if (PyBool_Check(value.ptr())) {
          text_names.push_back(name.cast<std::string>());
          // The name stays null until text_names is complete.
          texts.push_back({nullptr, NamedText::Kind::truth, value.cast<bool>(), {}});
        } else if (py::isinstance<py::str>(value)) {
          text_names.push_back(name.cast<std::string>());
          texts.push_back({nullptr, NamedText::Kind::text, false, {value.cast<std::string>()}});
        } else if (py::isinstance<py::list>(value)) {
          std::vector<std::string> items;
          // Items that are not strings are dropped: ["a", 1, "b"] is written as "a" and "b".
          for (const py::handle item : py::reinterpret_borrow<py::list>(value))
            if (py::isinstance<py::str>(item)) items.push_back(item.cast<std::string>());
          text_names.push_back(name.cast<std::string>());
          texts.push_back({nullptr, NamedText::Kind::list, false, std::move(items)});
        } else if (value.is_none() || PyLong_Check(value.ptr()) || PyFloat_Check(value.ptr())) {
          names.push_back(name.cast<std::string>());
          // A value that fits none of the branches, such as a nested dict, is not written.
          values_of_figures.push_back(value.is_none() ? std::nan("") : value.cast<double>());
        }
      }
    }
    std::vector<NamedValue> figures;
    // The c_str() pointers are taken only now that names and text_names have stopped growing: a
    // push_back can move the strings and leave earlier pointers dangling. Both vectors must live
    // until the writer returns.
    for (std::size_t i = 0; i < names.size(); ++i) figures.push_back({names[i].c_str(), values_of_figures[i]});
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i].name = text_names[i].c_str();
    write_mat_results(path, params, results, figures, texts);
  }
}

}  // namespace quorvant::python
