// A figure of the summary in words.

#include "analysis/figure_text.hpp"

#include <cmath>
#include <cstdio>

namespace quorvant {

std::string figure_text(const char* format, double x) {
  if (std::isnan(x)) return "n/a";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x);
  return buffer;
}

}  // namespace quorvant
