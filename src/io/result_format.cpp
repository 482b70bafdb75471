// The result-file format by extension.

#include "io/result_format.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace quorvant {

// Looks only at the last extension, lowercased before the comparison: "run.v2.JSON" gives json,
// while "run.json.gz", a name without a dot and a bare ".mat" (a stem, not an extension) give
// nullopt.
std::optional<ResultFormat> result_format_for(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".json") return ResultFormat::json;
  if (extension == ".mat") return ResultFormat::mat;
  return std::nullopt;
}

}  // namespace quorvant
