#pragma once
// Shared numeric helpers. Every Euclidean norm, every sum over a vector and
// every matrix product of the simulation goes through these, so that results
// are bitwise reproducible.

#include <cstdint>
#include <vector>

#include "numerics/matrix_product.hpp"

namespace quorvant {

// Sum in blocks of 1024 (left to right inside a block, block sums in order);
// from 4096 elements on, chunks of 4096 are summed as
// (block4 + block3) + (block2 + block1), chunk sums in order, remainder last.
double blocked_sum(const double* x, std::int64_t n);

// Scaled Euclidean norm: y = 0, scale = 2^-563; per component, if |x| > scale:
// t = scale/|x|, y = (y*t)*t + 1, scale = |x|; else t = |x|/scale, y = y + t*t;
// result scale*sqrt(y).
double scaled_norm(const double* x, int n);
inline double scaled_norm3(const double* x) { return scaled_norm(x, 3); }

// 1-based position of the first smallest element, NaN skipped; 1 when every
// entry is NaN (or n == 0).
std::int64_t min_position(const double* x, std::int64_t n);

// x(i) = x(i) - t for every element (the plain subtraction, element by element).
void subtract_from_all(double* x, std::int64_t n, double t);

// Stable ascending sort of x[0..n) in place, NaN entries after all numbers in
// their original order. perm (if not null) receives the 1-based positions of
// the sorted elements in the input.
void stable_sort(double* x, std::int64_t n, std::int64_t* perm);
// Sorts each column of a rows x cols column-major matrix independently.
void stable_sort_columns(double* x, std::int64_t rows, std::int64_t cols, std::int64_t* perm);

// Removes the elements whose mask entry is true, keeping the order of the rest.
std::vector<double> delete_by_mask(const std::vector<double>& x, const std::vector<bool>& mask);

}  // namespace quorvant
