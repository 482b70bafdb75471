// Checks of number options shared by the commands.

#include "cli/option_checks.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

namespace quorvant::cli {

// CLI11 reads an empty string from the check as acceptance and any other text as the error
// message.
CLI::Validator finite_non_negative() {
  return CLI::Validator(
      [](std::string& text) {
        char* end = nullptr;
        const double x = std::strtod(text.c_str(), &end);
        // Both pointer tests are needed: empty text leaves end at the start, and "12abc" leaves it
        // at 'a'. "1e999" overflows to infinity and fails isfinite.
        return end != text.c_str() && *end == '\0' && std::isfinite(x) && x >= 0
                   ? std::string()
                   : std::string("give a finite number of at least 0 (it is " + text + ")");
      },
      "NONNEGATIVE");
}

CLI::Validator nonzero_charge() {
  return CLI::Validator(
      [](std::string& text) {
        // strtol gives 0 when no number leads the text, so "abc" is refused like "0", while "-2"
        // passes.
        return std::strtol(text.c_str(), nullptr, 10) == 0 ? std::string("the charge state must be a nonzero integer")
                                                           : std::string();
      },
      "NONZERO");
}

}  // namespace quorvant::cli
