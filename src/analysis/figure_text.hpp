#pragma once
// A figure of the summary in words: printf-formatted, "n/a" when it is not
// defined (NaN).

#include <string>

namespace quorvant {

std::string figure_text(const char* format, double x);

}  // namespace quorvant
