// Reading the summary figures back from a result file.

#include "analysis/summary_reader.hpp"

#include <matio.h>

#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "io/file_errors.hpp"
#include "io/mat_file.hpp"
#include "io/result_format.hpp"
#include "io/result_values.hpp"

namespace quorvant {

namespace {

// Reads the stored summary of a result file into a map from name to number, with one reader for
// JSON and one for MAT-files, chosen by the path's format. Both readers answer a missing or
// unusable summary with an empty map, not an error. The encounter track takes another route: it
// goes through read_result_file and is rejected when its shape is wrong.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SummaryValues json_summary(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The false turns exceptions off: a parse failure comes back as a discarded value, which the
  // next test catches.
  const nlohmann::json file = nlohmann::json::parse(text.str(), nullptr, false);
  SummaryValues values;
  if (file.is_discarded() || !file.is_object() || !file.contains("summary") || !file["summary"].is_object()) {
    return values;
  }
  for (const auto& [name, value] : file["summary"].items()) {
    // Integers are converted to double as well; strings, booleans and arrays are left out of the
    // map.
    if (value.is_number()) values[name] = value.get<double>();
    if (value.is_null()) values[name] = kNaN;
  }
  return values;
}

SummaryValues mat_summary(const std::string& path) {
  SummaryValues values;
  std::unique_ptr<mat_t, int (*)(mat_t*)> mat(Mat_Open(path.c_str(), MAT_ACC_RDONLY), Mat_Close);
  if (!mat) return values;
  std::unique_ptr<matvar_t, void (*)(matvar_t*)> summary(Mat_VarRead(mat.get(), "summary"), Mat_VarFree);
  if (!summary || summary->class_type != MAT_C_STRUCT) return values;
  const unsigned fields = Mat_VarGetNumberOfFields(summary.get());
  char* const* names = Mat_VarGetStructFieldnames(summary.get());
  for (unsigned i = 0; i < fields && names != nullptr; ++i) {
    const matvar_t* field = Mat_VarGetStructFieldByIndex(summary.get(), i, 0);
    // The cast below reads raw doubles, so both the class and the stored type must be double, and
    // the byte count rules out an empty array. Of a longer array the first element is taken.
    if (field == nullptr || field->class_type != MAT_C_DOUBLE || field->isComplex || field->data == nullptr ||
        field->data_type != MAT_T_DOUBLE || field->nbytes < sizeof(double)) {
      continue;
    }
    values[names[i]] = *static_cast<const double*>(field->data);
  }
  return values;
}

}  // namespace

SummaryValues read_summary_values(const std::string& path) {
  const std::optional<ResultFormat> format = result_format_for(path);
  if (!format) return {};
  return *format == ResultFormat::json ? json_summary(path) : mat_summary(path);
}

std::optional<LoadedArray> read_encounter_track(const std::string& path) {
  LoadedResults results = read_result_file(path);
  const auto it = results.find(kEncounterTrackName);
  if (it == results.end()) return std::nullopt;
  const std::vector<std::int64_t>& dims = it->second.dims;
  if (dims.size() != 3 || dims[0] != 3) {
    reject_file(path, std::string(kEncounterTrackName) + " must be 3 x S x K (three sums per step of each copy)");
  }
  return std::move(it->second);
}

}  // namespace quorvant
