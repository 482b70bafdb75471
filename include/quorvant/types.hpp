#pragma once
// Basic value types shared by every subsystem: small fixed vectors and
// read-only or writable views of column-major double arrays.

#include <array>
#include <cstddef>
#include <cstdint>

namespace quorvant {

using Vec3 = std::array<double, 3>;  // (x, y, z)
using Quat = std::array<double, 4>;  // scalar part first
using Mat3 = std::array<double, 9>;  // 3 x 3, column-major: element (i, j) at [i + 3 j], 0-based

// A read-only view of a column-major array owned elsewhere (the caller's data).
struct ArrayView {
  const double* data = nullptr;
  std::int64_t rows = 0;
  std::int64_t cols = 0;

  std::int64_t numel() const { return rows * cols; }
  bool empty() const { return numel() == 0; }
  // 1-based element (i, j).
  double at(std::int64_t i, std::int64_t j) const { return data[(i - 1) + (j - 1) * rows]; }
  // 1-based linear element i (column-major order).
  double element(std::int64_t i) const { return data[i - 1]; }
};

// A writable view (inputs that are updated in place and returned).
struct MutableArrayView {
  double* data = nullptr;
  std::int64_t rows = 0;
  std::int64_t cols = 0;

  std::int64_t numel() const { return rows * cols; }
  double& at(std::int64_t i, std::int64_t j) { return data[(i - 1) + (j - 1) * rows]; }
  // 1-based linear element i (column-major order).
  double& element(std::int64_t i) { return data[i - 1]; }
  ArrayView view() const { return ArrayView{data, rows, cols}; }
};

}  // namespace quorvant
