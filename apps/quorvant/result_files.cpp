// MAT-file results and the reading of result files for the plot command.

#include "result_files.hpp"

#include <matio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "quorvant/quorvant.hpp"

namespace quorvant::cli {

// Stores results as a MAT-file and loads JSON or MAT result files back into arrays keyed by result
// name. Writing goes to a temporary file that is renamed over the target only after every variable
// is written and the file has closed. Reading picks the parser from the extension, lowercased
// first, so OUT.MAT counts as .mat. Errors go through host_raise_error, with one identifier for
// writing and another for reading. The matio handles sit in unique_ptrs, so an exception halfway
// still releases them.
std::optional<ResultFormat> result_format_for(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".json") return ResultFormat::json;
  if (extension == ".mat") return ResultFormat::mat;
  return std::nullopt;
}

namespace {

[[noreturn]] void file_error(const std::string& path, const std::string& what) {
  host_raise_error("quorvant:fileError", path + ": " + what);
}

struct MatCloser {
  void operator()(mat_t* mat) const { Mat_Close(mat); }
};
struct VarFreer {
  void operator()(matvar_t* var) const { Mat_VarFree(var); }
};
using MatFile = std::unique_ptr<mat_t, MatCloser>;
using MatVar = std::unique_ptr<matvar_t, VarFreer>;

// A double array variable that points at data owned elsewhere (name may be
// nullptr for a struct field, whose data is then copied).
MatVar double_variable(const char* name, const std::vector<std::int64_t>& extents, const double* data) {
  // A MAT array has at least two dimensions, so the extents {5} become 5 x 1. A negative extent
  // counts as 0, because the cast to size_t would turn -1 into a huge size.
  std::vector<std::size_t> dims;
  for (std::int64_t d : extents) dims.push_back(static_cast<std::size_t>(d < 0 ? 0 : d));
  while (dims.size() < 2) dims.push_back(1);
  // Without the copy, the variable must not outlive data. The named variables in write_all are
  // temporaries that die at the end of the statement that writes them.
  const int flags = name == nullptr ? 0 : MAT_F_DONT_COPY_DATA;
  return MatVar(Mat_VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, static_cast<int>(dims.size()), dims.data(),
                              const_cast<double*>(data), flags));
}

// Also takes the null left by a failed creation, so callers can pass double_variable(...).get()
// without a check of their own.
void write_variable(mat_t* mat, matvar_t* var, const std::string& path, const char* name) {
  if (var == nullptr || Mat_VarWrite(mat, var, MAT_COMPRESSION_NONE) != 0) {
    file_error(path, std::string("cannot write the variable ") + name);
  }
}

void write_all(mat_t* mat, const std::string& path, const ParameterRecord& params, const ResultArrays& results,
               const PhysicalSummary& summary) {
  const MutableArrayView& pv = params.Particlevpar;
  const MutableArrayView& cg = params.collisionguest;
  write_variable(mat, double_variable(kResultNames[0], {pv.rows, pv.cols}, pv.data).get(), path, kResultNames[0]);
  write_variable(mat, double_variable(kResultNames[1], {cg.rows, cg.cols}, cg.data).get(), path, kResultNames[1]);
  // Only the position ties a name to its array: created[i] is written as kResultNames[i + 2],
  // after the two arrays that come from params. A change in either order would store data under
  // the wrong name.
  const HostArray* created[5] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time,
                                 &results.carry_time};
  for (std::size_t i = 0; i < 5; ++i) {
    const char* name = kResultNames[i + 2];
    write_variable(mat, double_variable(name, created[i]->dims(), created[i]->data()).get(), path, name);
  }

  // The same list declares the struct's fields and then fills them by name, so a figure added to
  // summary_figures reaches the file without a change here.
  const std::vector<SummaryFigure> figures = summary_figures(summary);
  std::vector<const char*> field_names;
  for (const SummaryFigure& figure : figures) field_names.push_back(figure.name);
  std::size_t one_by_one[2] = {1, 1};
  MatVar record(Mat_VarCreateStruct("summary", 2, one_by_one, field_names.data(),
                                    static_cast<unsigned>(field_names.size())));
  if (!record) file_error(path, "cannot create the variable summary");
  for (const SummaryFigure& figure : figures) {
    MatVar field = double_variable(nullptr, {1, 1}, &figure.value);
    if (!field) file_error(path, "cannot create the variable summary");
    // The struct owns the field from here on.
    Mat_VarSetStructFieldByName(record.get(), figure.name, 0, field.release());
  }
  write_variable(mat, record.get(), path, "summary");
}

}  // namespace

// Until the rename an existing file at path stays as it was, and each failure after the temporary
// has been created tries to remove it. Messages name path, not the temporary.
void write_mat_results(const std::string& path, const ParameterRecord& params, const ResultArrays& results,
                       const PhysicalSummary& summary) {
  namespace fs = std::filesystem;
  fs::path temporary(path);
  // The suffix keeps the temporary in the target's directory, so the rename does not cross file
  // systems, and the process id keeps two processes with the same target apart. Process 4711
  // writes out.mat through out.mat.tmp4711.
  temporary += ".tmp" + std::to_string(static_cast<long>(::getpid()));
  std::error_code ignored;
  {
    MatFile mat(Mat_CreateVer(temporary.c_str(), "Quorvant simulation results", MAT_FT_MAT5));
    if (!mat) file_error(path, "cannot create the file");
    try {
      write_all(mat.get(), path, params, results, summary);
    } catch (...) {
      // Close the handle before its file is removed; the original exception then carries on to the
      // caller.
      mat.reset();
      fs::remove(temporary, ignored);
      throw;
    }
    // The handle is released and closed by hand because MatCloser drops the status of Mat_Close. A
    // write error that shows only on closing must stop the rename below.
    if (Mat_Close(mat.release()) != 0) {
      fs::remove(temporary, ignored);
      file_error(path, "cannot write the file");
    }
  }
  std::error_code ec;
  fs::rename(temporary, fs::path(path), ec);
  if (ec) {
    fs::remove(temporary, ignored);
    file_error(path, "cannot replace the file (" + ec.message() + ")");
  }
}

namespace {

[[noreturn]] void bad_file(const std::string& path, const std::string& what) {
  host_raise_error(kBadInputIdentifier, path + ": " + what);
}

// JSON has no notation for NaN or the infinities, so they are accepted as exactly these three
// strings. Other strings, null and booleans are refused.
double json_number(const nlohmann::json& value, const std::string& path, const std::string& name) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Inf") return std::numeric_limits<double>::infinity();
    if (text == "-Inf") return -std::numeric_limits<double>::infinity();
  }
  bad_file(path, "result " + name + " holds a value that is not a number");
}

LoadedResults read_json_results(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) bad_file(path, "cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error gives a discarded value, which the next line
  // reports as bad input.
  const nlohmann::json file = nlohmann::json::parse(text.str(), nullptr, false);
  if (file.is_discarded()) bad_file(path, "not a JSON file");
  if (!file.is_object() || !file.contains("results") || !file["results"].is_object()) {
    bad_file(path, "no \"results\" object (is it a result file?)");
  }
  LoadedResults loaded;
  for (const auto& [name, entry] : file["results"].items()) {
    if (!entry.is_object() || !entry.contains("size") || !entry.contains("data") || !entry["size"].is_array() ||
        !entry["data"].is_array()) {
      bad_file(path, "result " + name + " needs \"size\" and \"data\" lists");
    }
    LoadedArray array;
    // The number of values the size calls for: [2, 3] needs 6, a zero extent needs an empty list,
    // and an empty size list needs one value.
    std::int64_t count = 1;
    for (const nlohmann::json& d : entry["size"]) {
      // The extent must be written as an integer: 3 passes, 3.0 does not.
      if (!d.is_number_integer() || d.get<std::int64_t>() < 0) bad_file(path, "result " + name + " has a bad size");
      array.dims.push_back(d.get<std::int64_t>());
      count *= array.dims.back();
    }
    for (const nlohmann::json& x : entry["data"]) array.data.push_back(json_number(x, path, name));
    if (static_cast<std::int64_t>(array.data.size()) != count) {
      bad_file(path, "result " + name + " has " + std::to_string(array.data.size()) + " values for its size");
    }
    loaded[name] = std::move(array);
  }
  return loaded;
}

LoadedResults read_mat_results(const std::string& path) {
  MatFile mat(Mat_Open(path.c_str(), MAT_ACC_RDONLY));
  if (!mat) bad_file(path, "cannot open the file as a MAT-file");
  LoadedResults loaded;
  for (const char* name : kResultNames) {
    MatVar var(Mat_VarRead(mat.get(), name));
    // A missing result is not an error here, so the returned map can lack some of the names and
    // callers must look before they use one.
    if (!var) continue;
    // The data pointer is cast to const double* below, which holds only for real values stored as
    // doubles in memory.
    if (var->class_type != MAT_C_DOUBLE || var->isComplex || var->data_type != MAT_T_DOUBLE) {
      bad_file(path, std::string("result ") + name + " is not a real double array");
    }
    LoadedArray array;
    std::size_t count = 1;
    for (int i = 0; i < var->rank; ++i) {
      array.dims.push_back(static_cast<std::int64_t>(var->dims[i]));
      count *= var->dims[i];
    }
    const double* data = static_cast<const double*>(var->data);
    // An empty array may come with a null pointer. With count 0 the assign below then copies an
    // empty range, which is valid.
    if (count > 0 && data == nullptr) bad_file(path, std::string("result ") + name + " has no data");
    array.data.assign(data, data + count);
    loaded[name] = std::move(array);
  }
  return loaded;
}

}  // namespace

// The name alone decides the parser; the content is not used to guess the format.
LoadedResults read_result_file(const std::string& path) {
  const std::optional<ResultFormat> format = result_format_for(path);
  if (!format) bad_file(path, "unknown result format (the name must end in .json or .mat)");
  return *format == ResultFormat::json ? read_json_results(path) : read_mat_results(path);
}

}  // namespace quorvant::cli
