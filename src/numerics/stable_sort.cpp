// Stable ascending sort with NaN entries last, returning the 1-based permutation.

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/numerics.hpp"

namespace quorvant {

// Sorts indices rather than values, so one ordering yields both the sorted data and the
// permutation: {3, NaN, 1} becomes {1, 3, NaN} with perm {3, 1, 2}. A null perm skips the
// permutation.
void stable_sort(double* x, std::int64_t n, std::int64_t* perm) {
  if (n <= 0) return;
  std::vector<std::int64_t> order;
  order.reserve(static_cast<std::size_t>(n));
  // NaN entries stay out of the sort because < with NaN is no strict weak ordering, which
  // std::stable_sort requires; they are appended later in their original order.
  for (std::int64_t k = 0; k < n; ++k)
    if (!std::isnan(x[k])) order.push_back(k);
  std::stable_sort(order.begin(), order.end(), [x](std::int64_t a, std::int64_t b) { return x[a] < x[b]; });
  for (std::int64_t k = 0; k < n; ++k)
    if (std::isnan(x[k])) order.push_back(k);

  std::vector<double> sorted(static_cast<std::size_t>(n));
  // Gathered into a separate buffer, since writing straight into x would overwrite entries still
  // to be read through order.
  for (std::int64_t k = 0; k < n; ++k) sorted[static_cast<std::size_t>(k)] = x[order[static_cast<std::size_t>(k)]];
  std::copy(sorted.begin(), sorted.end(), x);
  if (perm != nullptr)
    for (std::int64_t k = 0; k < n; ++k) perm[k] = order[static_cast<std::size_t>(k)] + 1;
}

// Columns lie one after another, so each is sorted alone and its perm entries are row numbers
// within that column.
void stable_sort_columns(double* x, std::int64_t rows, std::int64_t cols, std::int64_t* perm) {
  if (rows <= 0) return;
  for (std::int64_t j = 0; j < cols; ++j) stable_sort(x + j * rows, rows, perm != nullptr ? perm + j * rows : nullptr);
}

}  // namespace quorvant
