#pragma once
// One input's value in a parameter file (a JSON value) as a matrix.

#include <string>

#include <nlohmann/json.hpp>

#include "quorvant/parameter_file.hpp"

namespace quorvant {

// A number (or "NaN", "Inf", "-Inf") is 1x1; a list of rows of equal length
// is a matrix; {"size": [r, c]} with r * c = 0 is an empty matrix. Anything
// else raises a HostError naming source and the input `name`.
MatrixValue decode_matrix(const nlohmann::json& value, const std::string& source, const std::string& name);

}  // namespace quorvant
