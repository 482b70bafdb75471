#pragma once
// A figure of the summary in words: printf-formatted, "n/a" when it is not
// defined (NaN).

#include <string>

namespace quorvant {

std::string figure_text(const char* format, double x);

// The standard error in two significant digits ("3.0", "0.76", "4.8e-05"),
// "n/a" when it is not defined.
std::string error_text(double error);

// "value +/- error": the error in two significant digits and the value
// rounded to the last of them (77.1115 and 3.04 give "77.1 +/- 3.0"). When
// the error is not a positive number the value is in `format`.
std::string figure_with_error_text(const char* format, double value, double error);

}  // namespace quorvant
