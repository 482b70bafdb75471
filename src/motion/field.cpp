// The electric field along +x: the constant strength, or the travelling-wave
// table read by the ion's phase in time and in space.

#include <cmath>
#include <cstdint>

#include "motion/field.hpp"
#include "motion/modes.hpp"

namespace quorvant {

double field_at(const ParameterRecord& params, double t, double x) {
  if (!uses_travelling_wave(params)) return params.E_0;

  // Phase in time: divided by the period.
  const double p = t / (1.0 / params.frequency);
  const double ft = p - std::floor(p);
  const double r = ft * (params.totaltime - 1.0) + 1.0;

  // Phase in space; the shift by a million wavelengths keeps the quotient positive.
  double s;
  if (x < 0.0) {
    s = (params.wavelength * 1000000.0 + x) / params.wavelength;
  } else {
    s = x / params.wavelength;
  }
  const double fx = s - std::floor(s);
  const double q = fx * (params.totalspace - 1.0) + 1.0;

  const double r0 = std::floor(r);
  const double r1 = std::ceil(r);
  const double q0 = std::floor(q);
  const double q1 = std::ceil(q);
  const double u = r - r0;
  const double w = q - q0;

  const ArrayView& M = params.Efieldmatrix;
  // A phase that is not a number or a sample count beyond the table never
  // reads outside it: the field is then not a number either.
  if (!(r0 >= 1.0 && q0 >= 1.0 && r1 <= static_cast<double>(M.rows) && q1 <= static_cast<double>(M.cols)))
    return std::nan("");
  const auto at = [&M](double i, double j) { return M.at(static_cast<std::int64_t>(i), static_cast<std::int64_t>(j)); };
  return ((1.0 - u) * at(r0, q0) + u * at(r1, q0)) * (1.0 - w) + ((1.0 - u) * at(r0, q1) + u * at(r1, q1)) * w;
}

}  // namespace quorvant
