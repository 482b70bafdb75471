#pragma once
// Checks of number options shared by the commands.

#include <CLI/CLI.hpp>

namespace quorvant::cli {

// A finite number of at least 0 ("nan" and "inf" are refused; the plain
// non-negative check of the options library lets NaN through).
CLI::Validator finite_non_negative();

// A charge state: a nonzero integer.
CLI::Validator nonzero_charge();

}  // namespace quorvant::cli
