#pragma once
// Test inputs: the shipped default example, read from the source tree.

#include <string>

#include "quorvant/parameter_file.hpp"

namespace quorvant::testing {

inline std::string default_example_path() { return std::string(QUORVANT_SOURCE_DIR) + "/examples/default.json"; }

inline OwnedParameters default_example() { return read_parameter_file(default_example_path()); }

}  // namespace quorvant::testing
