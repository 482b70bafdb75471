// The target precision from its text.

#include "cli/precision_share.hpp"

#include <cmath>
#include <cstdlib>

namespace quorvant::cli {

double precision_share(const std::string& text) {
  std::string number = text;
  double scale = 1;
  if (!number.empty() && number.back() == '%') {
    number.pop_back();
    scale = 0.01;
  }
  char* end = nullptr;
  const double x = std::strtod(number.c_str(), &end);
  // A lone "%" leaves an empty number, hence the first test. The range test is negated so that NaN
  // fails it too; "100%" gives 1 and is refused.
  if (number.empty() || end == nullptr || *end != '\0' || !(x * scale > 0 && x * scale < 1)) {
    return std::nan("");
  }
  return x * scale;
}

}  // namespace quorvant::cli
