#pragma once
// The two result-file formats, chosen by the file's extension.

#include <optional>
#include <string>

namespace quorvant {

enum class ResultFormat { json, mat };

// ".json" or ".mat", upper or lower case; nullopt for any other.
std::optional<ResultFormat> result_format_for(const std::string& path);

}  // namespace quorvant
