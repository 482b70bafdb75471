// From a row of the input table to the record member it describes.

#include "driver/input_binding.hpp"

namespace quorvant {

// Maps input names to table rows, and uses a row's kind and member pointer to write or read the
// matching record member. input_number counts from 1 and keeps 0 for an unknown name, hence the
// shift to index kInputs.
const InputSpec* find_input(std::string_view name) {
  const int number = input_number(name);
  return number == 0 ? nullptr : &kInputs[static_cast<std::size_t>(number - 1)];
}

void bind_input(ParameterRecord& record, const InputSpec& input, double* data, std::int64_t rows, std::int64_t cols) {
  switch (input.kind) {
    case InputKind::scalar:
      // The value is copied, so data needs at least one element, and rows and cols play no part.
      record.*input.scalar = data[0];
      break;
    case InputKind::array:
      record.*input.array = ArrayView{data, rows, cols};
      break;
    case InputKind::in_out_array:
      record.*input.in_out_array = MutableArrayView{data, rows, cols};
      break;
  }
}

ArrayView input_values(const ParameterRecord& record, const InputSpec& input) {
  switch (input.kind) {
    case InputKind::scalar:
      // The view points into the record itself, so it lasts no longer than the record.
      return ArrayView{&(record.*input.scalar), 1, 1};
    case InputKind::array:
      return record.*input.array;
    case InputKind::in_out_array:
      return (record.*input.in_out_array).view();
  }
  return ArrayView{};
}

}  // namespace quorvant
