// A figure of the summary in words.

#include "analysis/figure_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quorvant {

namespace {

// Two significant digits, trailing zeros kept ("3.0"), without the point
// '#' leaves after a whole number ("12").
std::string two_digits(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%#.2g", x);
  std::string text = buffer;
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::string figure_text(const char* format, double x) {
  if (std::isnan(x)) return "n/a";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x);
  return buffer;
}

std::string error_text(double error) {
  if (std::isnan(error)) return "n/a";
  if (!std::isfinite(error) || error == 0) return figure_text("%.2g", error);
  return two_digits(error);
}

std::string figure_with_error_text(const char* format, double value, double error) {
  const std::string error_part = " +/- " + error_text(error);
  if (!std::isfinite(value) || !std::isfinite(error) || !(error > 0)) return figure_text(format, value) + error_part;
  // The place of the error's second digit, after its rounding (9.96 is 10).
  const double shown_error = std::strtod(error_text(error).c_str(), nullptr);
  const int last_place = static_cast<int>(std::floor(std::log10(shown_error))) - 1;
  const double magnitude = std::fabs(value);
  char buffer[64];
  if (magnitude >= 1e-3 && magnitude < 1e7) {
    // Fixed point down to the error's last digit.
    const double place = std::pow(10.0, last_place);
    const double rounded = last_place > 0 ? std::round(value / place) * place : value;
    std::snprintf(buffer, sizeof buffer, "%.*f", last_place < 0 ? -last_place : 0, rounded);
  } else {
    const int digits = static_cast<int>(std::floor(std::log10(magnitude))) - last_place + 1;
    if (digits < 1) return "0" + error_part;
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
  }
  return buffer + error_part;
}

}  // namespace quorvant
