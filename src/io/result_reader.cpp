// Result files read back in the format their extension names.

#include "io/result_reader.hpp"

#include "io/file_errors.hpp"
#include "io/result_format.hpp"

namespace quorvant {

LoadedResults read_result_file(const std::string& path) {
  const std::optional<ResultFormat> format = result_format_for(path);
  if (!format) {
    reject_file(path, "unknown result format (the name must end in .json or .mat)");
  }
  return *format == ResultFormat::json ? read_json_results(path) : read_mat_results(path);
}

}  // namespace quorvant
