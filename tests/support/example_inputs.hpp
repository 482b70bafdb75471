#pragma once
// Test inputs: the shipped examples, read from the source tree, and the same
// cut down to a few copies of a few steps.

#include <cstdint>
#include <string>
#include <vector>

#include "quorvant/parameter_file.hpp"

namespace quorvant::testing {

// examples/<name>.json of the source tree.
inline std::string example_path(const std::string& name) {
  return std::string(QUORVANT_SOURCE_DIR) + "/examples/" + name + ".json";
}
inline OwnedParameters example(const std::string& name) { return read_parameter_file(example_path(name)); }
inline OwnedParameters default_example() { return example("default"); }

// `copies` copies (threadc) with zeroed per-copy results: Particlevpar
// copies x 3 and collisionguest copies x 1.
inline void set_copies(OwnedParameters& owned, std::int64_t copies) {
  const auto n = static_cast<std::size_t>(copies);
  set_scalar_input(owned, "threadc", static_cast<double>(copies));
  set_matrix_input(owned, "Particlevpar", MatrixValue{copies, 3, std::vector<double>(3 * n, 0.0)});
  set_matrix_input(owned, "collisionguest", MatrixValue{copies, 1, std::vector<double>(n, 0.0)});
}

// A shipped example cut to `copies` copies of `steps` steps (ttotal).
inline OwnedParameters cut_example(const std::string& name, std::int64_t copies, double steps) {
  OwnedParameters owned = example(name);
  set_copies(owned, copies);
  set_scalar_input(owned, "ttotal", steps);
  return owned;
}

}  // namespace quorvant::testing
