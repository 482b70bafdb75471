// MAT-file results and the reading of result files for the plot command.

#include "cli/result_files.hpp"

#include <matio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "quorvant/quorvant.hpp"

namespace quorvant::cli {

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
  std::vector<std::size_t> dims;
  for (std::int64_t d : extents) dims.push_back(static_cast<std::size_t>(d < 0 ? 0 : d));
  while (dims.size() < 2) dims.push_back(1);
  const int flags = name == nullptr ? 0 : MAT_F_DONT_COPY_DATA;
  return MatVar(Mat_VarCreate(name, MAT_C_DOUBLE, MAT_T_DOUBLE, static_cast<int>(dims.size()), dims.data(),
                              const_cast<double*>(data), flags));
}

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
  const HostArray* created[5] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time,
                                 &results.carry_time};
  for (std::size_t i = 0; i < 5; ++i) {
    const char* name = kResultNames[i + 2];
    write_variable(mat, double_variable(name, created[i]->dims(), created[i]->data()).get(), path, name);
  }

  // Whether every copy finished, and which did (a run may have been stopped).
  std::vector<double> finished;
  for (std::size_t k = 0; k < results.copy_finished.size(); ++k)
    if (results.copy_finished[k] != 0) finished.push_back(static_cast<double>(k + 1));
  const double complete = finished.size() == results.copy_finished.size() ? 1 : 0;
  write_variable(mat, double_variable("complete", {1, 1}, &complete).get(), path, "complete");
  write_variable(mat, double_variable("finished_copies", {1, static_cast<std::int64_t>(finished.size())},
                                      finished.data()).get(),
                 path, "finished_copies");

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

void write_mat_results(const std::string& path, const ParameterRecord& params, const ResultArrays& results,
                       const PhysicalSummary& summary) {
  namespace fs = std::filesystem;
  fs::path temporary(path);
  temporary += ".tmp" + std::to_string(static_cast<long>(::getpid()));
  std::error_code ignored;
  {
    MatFile mat(Mat_CreateVer(temporary.c_str(), "Quorvant simulation results", MAT_FT_MAT5));
    if (!mat) file_error(path, "cannot create the file");
    try {
      write_all(mat.get(), path, params, results, summary);
    } catch (...) {
      mat.reset();
      fs::remove(temporary, ignored);
      throw;
    }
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
    std::int64_t count = 1;
    for (const nlohmann::json& d : entry["size"]) {
      if (!d.is_number_integer() || d.get<std::int64_t>() < 0) bad_file(path, "result " + name + " has a bad size");
      const std::int64_t extent = d.get<std::int64_t>();
      // No list of values in a file can be that long; the product would overflow.
      if (extent > 0 && count > std::numeric_limits<std::int64_t>::max() / extent) {
        bad_file(path, "result " + name + " has a size too large for any file");
      }
      array.dims.push_back(extent);
      count *= extent;
    }
    for (const nlohmann::json& x : entry["data"]) array.data.push_back(json_number(x, path, name));
    if (static_cast<std::int64_t>(array.data.size()) != count) {
      bad_file(path, "result " + name + " has " + std::to_string(array.data.size()) + " values for its size");
    }
    loaded[name] = std::move(array);
  }
  return loaded;
}

// MAT-file level 5 layout: a 128-byte header, then elements, each a tag of
// two 32-bit words (type, byte count) and its data padded to 8 bytes; a small
// element packs its byte count into the upper half of the type word.
constexpr std::uint32_t kMatMatrix = 14;
constexpr std::uint32_t kMatCompressed = 15;
constexpr std::uint32_t kMatSparseClass = 5;

std::uint32_t word_at(const std::string& bytes, std::size_t at, bool swap) {
  std::uint32_t w = 0;
  std::memcpy(&w, bytes.data() + at, sizeof w);
  return swap ? __builtin_bswap32(w) : w;
}

// The byte count and the first data byte of the element whose tag is at `at`.
struct MatElement {
  std::uint32_t type;
  std::uint64_t count;
  std::size_t data;
};

MatElement element_at(const std::string& bytes, std::size_t at, bool swap) {
  const std::uint32_t tag = word_at(bytes, at, swap);
  if ((tag >> 16) != 0) return {tag & 0xFFFF, tag >> 16, at + 4};  // a small element
  return {tag, word_at(bytes, at + 4, swap), at + 8};
}

std::size_t padded(std::uint64_t count) { return static_cast<std::size_t>(((count + 7) / 8) * 8); }

constexpr std::uint32_t kMatCellClass = 1;
constexpr std::uint32_t kMatStructClass = 2;
constexpr std::uint32_t kMatObjectClass = 3;

// Checks one array element whose data lies in [begin, end): every tag inside
// fits, the extents ask for no more elements than the data could hold, and
// the arrays nested in cells and structs pass the same checks.
void check_mat_array(const std::string& path, const std::string& bytes, std::size_t begin, std::size_t end,
                     bool swap, int depth) {
  auto fail = [&](const char* what) { bad_file(path, std::string("a MAT-file array ") + what); };
  if (depth > 16) fail("is nested too deeply");
  if (end - begin < 16) return;  // an empty array element
  // Array flags: an 8-byte element holding the class in its lowest byte.
  const MatElement flags = element_at(bytes, begin, swap);
  if (flags.count < 4 || flags.data + 4 > end) fail("has bad flags");
  const std::uint32_t array_class = word_at(bytes, flags.data, swap) & 0xFF;
  std::size_t at = flags.data + padded(flags.count);
  auto next_element = [&]() {
    if (at + 8 > end) fail("is shorter than its parts");
    const MatElement e = element_at(bytes, at, swap);
    if (e.count > end - e.data) fail("has a part longer than the array");
    at = e.data + ((e.data == at + 4) ? 4 : padded(e.count));
    return e;
  };
  const MatElement dims = next_element();
  std::uint64_t elements = 1;
  for (std::uint64_t d = 0; d + 4 <= dims.count; d += 4) {
    const std::uint64_t extent = word_at(bytes, dims.data + d, swap);
    elements = extent == 0 ? 0 : (elements > (end - begin) / extent ? (end - begin) + 1 : elements * extent);
  }
  if (array_class == kMatSparseClass) return;
  if (elements > end - begin) fail("has more elements than its data holds");
  next_element();  // the name
  if (array_class == kMatStructClass || array_class == kMatObjectClass) {
    if (array_class == kMatObjectClass) next_element();  // the class name
    next_element();                                     // the length of a field name
    next_element();                                     // the field names
  }
  if (array_class == kMatCellClass || array_class == kMatStructClass || array_class == kMatObjectClass) {
    while (at + 8 <= end) {
      const MatElement part = next_element();
      if (part.type != kMatMatrix) fail("holds a part that is not an array");
      check_mat_array(path, bytes, part.data, part.data + part.count, swap, depth + 1);
    }
  }
}

// Rejects a MAT-file whose element tags claim more bytes than there are, or
// whose arrays ask for more elements than their data could hold: the MAT
// library would allocate what the tags claim.
void check_mat_layout(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) bad_file(path, "cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  if (bytes.size() < 128) bad_file(path, "not a MAT-file (shorter than its header)");
  // The header ends in the version (0x0100) and "IM" as the writer saw it;
  // without them it is no level-5 MAT-file (the library would try an older
  // layout and allocate whatever its first bytes claim).
  const bool swap = bytes[126] == 'M' && bytes[127] == 'I';
  if (!swap && !(bytes[126] == 'I' && bytes[127] == 'M')) bad_file(path, "not a MAT-file (no level-5 header)");
  const std::uint32_t version = word_at(bytes, 124, false) & 0xFFFF;  // as stored, read little-endian
  if (version != (swap ? 0x0001u : 0x0100u)) {
    bad_file(path, "not a MAT-file of version 5 to 7 (version 7.3 files are not read)");
  }
  for (std::size_t at = 128; at + 8 <= bytes.size();) {
    const std::uint32_t type = word_at(bytes, at, swap);
    const std::uint64_t count = word_at(bytes, at + 4, swap);
    if (count > bytes.size() - at - 8) bad_file(path, "a MAT-file element is longer than the file (truncated file?)");
    if (type == kMatMatrix) {
      check_mat_array(path, bytes, at + 8, at + 8 + count, swap, 0);
    } else if (type != kMatCompressed) {
      bad_file(path, "a MAT-file holds an element that is not an array");
    }
    at += 8 + (type == kMatCompressed ? count : padded(count));
  }
}

LoadedResults read_mat_results(const std::string& path) {
  check_mat_layout(path);
  MatFile mat(Mat_Open(path.c_str(), MAT_ACC_RDONLY));
  if (!mat) bad_file(path, "cannot open the file as a MAT-file");
  LoadedResults loaded;
  for (const char* name : kResultNames) {
    MatVar var(Mat_VarRead(mat.get(), name));
    if (!var) continue;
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
    if (count > 0 && data == nullptr) bad_file(path, std::string("result ") + name + " has no data");
    array.data.assign(data, data + count);
    loaded[name] = std::move(array);
  }
  return loaded;
}

}  // namespace

LoadedResults read_result_file(const std::string& path) {
  const std::optional<ResultFormat> format = result_format_for(path);
  if (!format) bad_file(path, "unknown result format (the name must end in .json or .mat)");
  return *format == ResultFormat::json ? read_json_results(path) : read_mat_results(path);
}

}  // namespace quorvant::cli
