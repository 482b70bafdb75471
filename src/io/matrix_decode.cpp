// JSON values of the parameter file decoded into matrices.

#include "io/matrix_decode.hpp"

#include <cstdint>
#include <limits>
#include <optional>

#include "io/file_text.hpp"
#include "io/parameter_errors.hpp"

namespace quorvant {

namespace {

using nlohmann::json;

// Turns one JSON value into a double; where is the wording that places the value in the error
// text, such as "element (2,1)".
double element_value(const json& v, const std::string& source, const std::string& name, const std::string& where) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (const std::optional<double> special = non_finite_value(s)) return *special;
    fail_parameter(source, name,
                   where + " is the string \"" + s +
                       "\"; only numbers and \"NaN\", \"Inf\", \"-Inf\" are allowed (no complex values)");
  }
  fail_parameter(source, name,
                 where + " is " + std::string(v.type_name()) + ", not a real number (no complex or logical values)");
}

// Size of an empty matrix written as {"size": [r, c]}.
MatrixValue empty_matrix(const json& v, const std::string& source, const std::string& name) {
  const auto it = v.find("size");
  // The size must be the only member. Negative and fractional extents are refused here as well,
  // since the parser stores -1 as signed and 2.0 as floating point, neither of which counts as
  // unsigned.
  if (v.size() != 1 || it == v.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number_unsigned() ||
      !(*it)[1].is_number_unsigned()) {
    fail_parameter(source, name,
                   "is an object; only {\"size\": [rows, cols]} (an empty matrix) is allowed (no complex values)");
  }
  // Compared before anything is multiplied: [4294967296, 4294967296] must
  // not overflow on its way to the refusal.
  const auto rows = (*it)[0].get<std::uint64_t>();
  const auto cols = (*it)[1].get<std::uint64_t>();
  // One zero extent is enough to make the matrix empty: [0, 3] passes, [2, 3] is refused.
  if (rows != 0 && cols != 0) {
    fail_parameter(source, name,
                   "{\"size\": [" + std::to_string(rows) + ", " + std::to_string(cols) +
                       "]} is not empty; write the values as a list of rows");
  }
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // One extent may still be huge when the other is 0, and above this limit the casts below would
  // not keep its value.
  if (rows > kLargest || cols > kLargest) {
    fail_parameter(source, name,
                   "{\"size\": [" + std::to_string(rows) + ", " + std::to_string(cols) + "]} is too large");
  }
  MatrixValue m;
  m.rows = static_cast<std::int64_t>(rows);
  m.cols = static_cast<std::int64_t>(cols);
  return m;
}

}  // namespace

// Takes three forms: an object is an empty matrix with its size, a bare value becomes 1 x 1, and a
// list of rows is checked for shape first and then stored column by column.
MatrixValue decode_matrix(const json& v, const std::string& source, const std::string& name) {
  if (v.is_object()) return empty_matrix(v, source, name);
  if (!v.is_array()) {
    MatrixValue m{1, 1, {element_value(v, source, name, "the value")}};
    return m;
  }
  // An empty list says nothing about the number of columns, so 0 x 0 and 0 x 3 could not be told
  // apart.
  if (v.empty()) fail_parameter(source, name, "is []; write an empty matrix as {\"size\": [rows, cols]}");
  MatrixValue m;
  m.rows = static_cast<std::int64_t>(v.size());
  // This pass settles the shape before any element is decoded, so the loops further down can index
  // every row up to m.cols.
  for (std::size_t r = 0; r < v.size(); ++r) {
    if (!v[r].is_array()) {
      fail_parameter(
          source, name,
          "must be a list of rows (a 1 x n row is [[a, b, ...]]); element " + std::to_string(r + 1) + " is not a list");
    }
    const auto length = static_cast<std::int64_t>(v[r].size());
    // The first row sets the width: [[1, 2], [3]] fails at row 2, while [[], []] passes as a 2 x 0
    // matrix.
    if (r == 0) m.cols = length;
    if (length != m.cols) {
      fail_parameter(source, name,
                     "has rows of unequal length (row 1 has " + std::to_string(m.cols) + " values, row " +
                         std::to_string(r + 1) + " has " + std::to_string(length) + ")");
    }
  }
  m.data.resize(static_cast<std::size_t>(m.rows * m.cols));
  // Column-major order: for [[1, 2, 3], [4, 5, 6]] the 6 at r = 1, c = 2 goes to index 1 + 2 * 2 =
  // 5, and the data reads 1, 4, 2, 5, 3, 6.
  for (std::int64_t r = 0; r < m.rows; ++r)
    for (std::int64_t c = 0; c < m.cols; ++c)
      m.data[static_cast<std::size_t>(r + c * m.rows)] =
          element_value(v[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], source, name,
                        "element (" + std::to_string(r + 1) + "," + std::to_string(c + 1) + ")");
  return m;
}

}  // namespace quorvant
