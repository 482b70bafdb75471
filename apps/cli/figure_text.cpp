// A figure of the summary in words.

#include "cli/figure_text.hpp"

#include <cmath>
#include <cstdio>

namespace quorvant::cli {

std::string figure_text(const char* format, double x) {
  if (std::isnan(x)) return "n/a";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x);
  return buffer;
}

}  // namespace quorvant::cli
