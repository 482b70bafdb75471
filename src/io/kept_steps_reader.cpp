// Reading back which step histories a result file holds.

#include "io/kept_steps_reader.hpp"

#include <matio.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "io/result_format.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

// An absent member and a bad one stay apart here: nullopt, also given for text that does not
// parse, becomes 1 in read_track_every, while a member that is no number becomes NaN and is
// refused there.
std::optional<double> json_track_every(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // With the last argument false, bad text gives a discarded value instead of an exception.
  const nlohmann::json file = nlohmann::json::parse(text.str(), nullptr, false);
  if (file.is_discarded() || !file.is_object() || !file.contains("track_every")) return std::nullopt;
  const nlohmann::json& value = file["track_every"];
  return value.is_number() ? value.get<double>() : std::nan("");
}

std::optional<double> mat_track_every(const std::string& path) {
  std::unique_ptr<mat_t, int (*)(mat_t*)> mat(Mat_Open(path.c_str(), MAT_ACC_RDONLY), Mat_Close);
  if (!mat) return std::nullopt;
  std::unique_ptr<matvar_t, void (*)(matvar_t*)> var(Mat_VarRead(mat.get(), "track_every"), Mat_VarFree);
  if (!var) return std::nullopt;
  // All of this must hold before the cast below reads one double; the byte count rules out empty
  // and longer arrays.
  if (var->class_type != MAT_C_DOUBLE || var->isComplex || var->data == nullptr || var->data_type != MAT_T_DOUBLE ||
      var->nbytes != sizeof(double)) {
    return std::nan("");
  }
  return *static_cast<const double*>(var->data);
}

}  // namespace

std::int64_t read_track_every(const std::string& path) {
  const std::optional<ResultFormat> format = result_format_for(path);
  if (!format) return 1;
  const std::optional<double> every = *format == ResultFormat::json ? json_track_every(path) : mat_track_every(path);
  if (!every) return 1;
  // Written as a negated range so that NaN, which fails every comparison, is refused too. The
  // upper bound lies below 2^53, where doubles still hold every whole number, so the cast to
  // std::int64_t is exact; 2.5 fails because its floor is 2.
  if (!(*every >= 0 && *every <= 9.0e15 && std::floor(*every) == *every)) {
    host_raise_error(kBadInputIdentifier, path + ": track_every is not a whole number of steps (0 or more)");
  }
  return static_cast<std::int64_t>(*every);
}

}  // namespace quorvant
