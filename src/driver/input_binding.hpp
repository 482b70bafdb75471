#pragma once
// Reaching an input of a ParameterRecord through its row of the input table.

#include <cstdint>
#include <string_view>

#include "quorvant/parameters.hpp"

namespace quorvant {

// The row of the input called `name`, nullptr for no input.
const InputSpec* find_input(std::string_view name);

// Points the record's member for `input` at data (rows x cols, column-major);
// a scalar input takes the value data[0].
void bind_input(ParameterRecord& record, const InputSpec& input, double* data, std::int64_t rows, std::int64_t cols);

// The values of `input` in the record, a scalar as a 1x1 view of its member.
ArrayView input_values(const ParameterRecord& record, const InputSpec& input);

}  // namespace quorvant
