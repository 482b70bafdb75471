#pragma once
// Whether an array's extents fit an input's shape rule, and the rule as text
// for the messages that reject one.

#include <cstdint>
#include <string>

#include "quorvant/parameters.hpp"

namespace quorvant {

// A variable extent with this bound may take any size ("N" in the texts).
inline constexpr std::int64_t kAnyExtent = INT64_MAX;

// Each extent equal to its exact bound, or from 0 up to its variable bound.
bool fits_shape(const ShapeRule& rule, std::int64_t rows, std::int64_t cols);

// "1x1", "3x3", "Nx3 with N <= 150000", "1xN with N <= 10000", "at most 256x3".
std::string shape_rule_text(const ShapeRule& rule);
// The short form: "1x1", "3x3", "<=150000x3", "1x<=10000", "<=256x<=3".
std::string short_shape_rule_text(const ShapeRule& rule);

}  // namespace quorvant
