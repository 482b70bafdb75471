// The messages of the parameter-file reader.

#include "io/parameter_errors.hpp"

#include "driver/input_shape.hpp"
#include "io/file_errors.hpp"

namespace quorvant {

// Rejects inputs with a message that names the source and the input. check_parameter_shape takes
// the rule from parameter_file_shape, so the test and the message text use the same relaxed
// bounds.
void fail_parameter(const std::string& source, const std::string& name, const std::string& message) {
  reject_file(source, "input '" + name + "' " + message);
}

ShapeRule parameter_file_shape(const InputSpec& input) {
  ShapeRule rule = input.shape;
  if (input.kind == InputKind::in_out_array) {
    // The rule is a copy, so the input table keeps its bound; a fixed extent stays as it is.
    for (Extent* extent : {&rule.rows, &rule.cols})
      if (extent->variable && extent->bound == kMaxCopies) extent->bound = kAnyExtent;
  }
  return rule;
}

void check_parameter_shape(const InputSpec& input, std::int64_t rows, std::int64_t cols, const std::string& source) {
  const ShapeRule rule = parameter_file_shape(input);
  if (!fits_shape(rule, rows, cols)) {
    fail_parameter(source, input.name,
                   "must be " + short_shape_rule_text(rule) + " (it is " + std::to_string(rows) + "x" +
                       std::to_string(cols) + ")");
  }
}

}  // namespace quorvant
