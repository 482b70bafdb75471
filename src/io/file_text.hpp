#pragma once
// How numbers and strings are written in the parameter and result files.
// format_number, the text of one number, is declared with the parameter-file
// API.

#include <optional>
#include <string>
#include <string_view>

#include "quorvant/parameter_file.hpp"

namespace quorvant {

// The value of the strings "NaN", "Inf" and "-Inf" that stand for
// non-finite numbers; nullopt for any other string.
std::optional<double> non_finite_value(std::string_view text);

// A string as a JSON string literal, quotes included (invalid UTF-8 is
// replaced, not rejected).
std::string json_string(const std::string& text);

}  // namespace quorvant
