// Shape rules of the inputs: the check and its two texts.

#include "driver/input_shape.hpp"

namespace quorvant {

namespace {

// Decides whether array sizes meet a ShapeRule and words the rule for messages. Rows and columns
// are judged separately and both must pass: with rows variable up to 256 and cols exactly 3, 0x3
// and 256x3 fit while 257x3 and 10x2 do not.
bool fits_extent(const Extent& extent, std::int64_t value) {
  return extent.variable ? (value >= 0 && value <= extent.bound) : value == extent.bound;
}

}  // namespace

bool fits_shape(const ShapeRule& rule, std::int64_t rows, std::int64_t cols) {
  return fits_extent(rule.rows, rows) && fits_extent(rule.cols, cols);
}

std::string shape_rule_text(const ShapeRule& rule) {
  const std::string rows = std::to_string(rule.rows.bound);
  const std::string cols = std::to_string(rule.cols.bound);
  // Tested first, since the two cases below name a single N and take the other extent as exact.
  if (rule.rows.variable && rule.cols.variable) return "at most " + rows + "x" + cols;
  if (rule.rows.variable) return "Nx" + cols + " with N <= " + rows;
  if (rule.cols.variable) return rows + "xN with N <= " + cols;
  return rows + "x" + cols;
}

std::string short_shape_rule_text(const ShapeRule& rule) {
  auto text = [](const Extent& extent) {
    // Otherwise the text would show INT64_MAX as digits.
    if (extent.variable && extent.bound == kAnyExtent) return std::string("N");
    return (extent.variable ? "<=" : "") + std::to_string(extent.bound);
  };
  return text(rule.rows) + "x" + text(rule.cols);
}

}  // namespace quorvant
