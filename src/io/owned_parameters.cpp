// Records that own the arrays their views point at.

#include "io/owned_parameters.hpp"

#include <utility>

#include "driver/input_binding.hpp"
#include "io/parameter_errors.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

// Keeps input arrays in vectors owned by the record and binds the record's members to them.
// Copying and setting both end in store_input, which does no shape check itself, so
// set_matrix_input checks first. The storage index is the distance from the start of kInputs, so
// input must be an element of that table, not a copy of one.
void store_input(OwnedParameters& owned, const InputSpec& input, MatrixValue value) {
  if (input.kind == InputKind::scalar) {
    owned.record.*input.scalar = value.data.at(0);
    return;
  }
  // One storage entry per array input, found by its place among the inputs.
  const auto index = static_cast<std::size_t>(&input - kInputs.data());
  // Resizing moves the inner vectors, and a moved vector keeps its buffer, so members bound
  // earlier stay valid.
  if (owned.storage.size() != kInputs.size()) owned.storage.resize(kInputs.size());
  std::vector<double>& data = owned.storage[index];
  data = std::move(value.data);
  if (data.empty()) data.reserve(1);  // a non-null pointer for empty views
  bind_input(owned.record, input, data.data(), value.rows, value.cols);
}

OwnedParameters copy_parameters(const ParameterRecord& record, const std::string& description) {
  OwnedParameters owned;
  owned.description = description;
  owned.storage.resize(kInputs.size());
  for (const InputSpec& input : kInputs) {
    const ArrayView v = input_values(record, input);
    MatrixValue m{v.rows, v.cols, {}};
    if (v.numel() > 0) m.data.assign(v.data, v.data + v.numel());
    store_input(owned, input, std::move(m));
  }
  return owned;
}

void set_matrix_input(OwnedParameters& owned, const std::string& name, MatrixValue value) {
  const InputSpec* input = find_input(name);
  if (input == nullptr) host_raise_error(kBadInputIdentifier, "unknown input name '" + name + "'");
  // A 2x3 value must bring exactly six numbers, or the bound member would describe elements the
  // vector lacks.
  if (static_cast<std::int64_t>(value.data.size()) != value.rows * value.cols) {
    host_raise_error(kBadInputIdentifier, "input '" + name + "': the values do not fill " + std::to_string(value.rows) +
                                              "x" + std::to_string(value.cols));
  }
  check_parameter_shape(*input, value.rows, value.cols, "set_matrix_input");
  store_input(owned, *input, std::move(value));
}

void set_scalar_input(OwnedParameters& owned, const std::string& name, double value) {
  set_matrix_input(owned, name, MatrixValue{1, 1, {value}});
}

}  // namespace quorvant
