// Writing parameter files: every input by its name, in input order.

#include <cstdint>
#include <string>

#include "driver/input_binding.hpp"
#include "io/atomic_write.hpp"
#include "io/file_text.hpp"
#include "quorvant/parameter_file.hpp"

namespace quorvant {

namespace {

// A list of rows, the rows after the first indented by row_indent; an empty
// matrix as {"size": [r, c]}.
void append_matrix_json(std::string& out, const ArrayView& m, const std::string& row_indent) {
  if (m.rows * m.cols == 0) {
    out += "{\"size\": [" + std::to_string(m.rows) + ", " + std::to_string(m.cols) + "]}";
    return;
  }
  out += "[";
  for (std::int64_t r = 0; r < m.rows; ++r) {
    if (r > 0) out += ",\n" + row_indent;
    out += "[";
    for (std::int64_t c = 0; c < m.cols; ++c) {
      if (c > 0) out += ", ";
      out += format_number(m.data[r + c * m.rows]);
    }
    out += "]";
  }
  out += "]";
}

// Every input by its name after the head lines (each ending in ",\n").
std::string format_with_head(const ParameterRecord& record, const std::string& head) {
  std::string out = "{\n" + head;
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    const InputSpec& input = kInputs[i];
    const std::string key = "  " + json_string(input.name) + ": ";
    out += key;
    if (input.kind == InputKind::scalar) {
      out += format_number(record.*input.scalar);
    } else {
      append_matrix_json(out, input_values(record, input), std::string(key.size() + 1, ' '));
    }
    out += i + 1 < kInputs.size() ? ",\n" : "\n";
  }
  out += "}\n";
  return out;
}

std::string description_line(const std::string& description) {
  return description.empty() ? std::string() : "  \"description\": " + json_string(description) + ",\n";
}

}  // namespace

std::string format_parameters(const ParameterRecord& record, const std::string& description) {
  return format_with_head(record, description_line(description));
}

std::string format_parameters(const OwnedParameters& owned) {
  std::string head = description_line(owned.description);
  if (owned.rotation) head += "  \"rotation\": " + json_string(rotation_scheme_name(*owned.rotation)) + ",\n";
  return format_with_head(owned.record, head);
}

void write_parameter_file(const std::string& path, const ParameterRecord& record, const std::string& description) {
  write_text_atomically(path, format_parameters(record, description));
}

void write_parameter_file(const std::string& path, const OwnedParameters& owned) {
  write_text_atomically(path, format_parameters(owned));
}

}  // namespace quorvant
