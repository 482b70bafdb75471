// Removal of the masked elements of a vector.

#include "numerics/numerics.hpp"

namespace quorvant {

// Entries beyond the end of the mask count as not masked.
std::vector<double> delete_by_mask(const std::vector<double>& x, const std::vector<bool>& mask) {
  std::vector<double> kept;
  kept.reserve(x.size());
  for (std::size_t k = 0; k < x.size(); ++k)
    if (k >= mask.size() || !mask[k]) kept.push_back(x[k]);
  return kept;
}

}  // namespace quorvant
