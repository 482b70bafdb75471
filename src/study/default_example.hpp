#pragma once
// The embedded default parameter set (the text of examples/default.json).

#include <string>

namespace quorvant {

const std::string& default_example_json();
inline constexpr const char* kDefaultExampleName = "the default example";

}  // namespace quorvant
