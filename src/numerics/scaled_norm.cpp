// Euclidean norm with a running scale, free of overflow and underflow.

#include <cmath>

#include "numerics/numerics.hpp"

namespace quorvant {

double scaled_norm(const double* x, int n) {
  double scale = 3.3121686421112381e-170;  // 2^-563
  double y = 0.0;
  for (int k = 0; k < n; ++k) {
    const double a = std::fabs(x[k]);
    if (a > scale) {
      const double t = scale / a;
      y = (y * t) * t + 1.0;
      scale = a;
    } else {
      const double t = a / scale;
      y = y + t * t;
    }
  }
  return scale * std::sqrt(y);
}

}  // namespace quorvant
