// The gas of a copy's box: mass, number density and mean molecular mass.

#include "driver/gas_box.hpp"

#include <cstdint>
#include <limits>

#include "motion/modes.hpp"
#include "numerics/fix_count.hpp"

namespace quorvant {

// Mass and number density use ninteger as given, while the mean mass uses the whole count, so with
// a fractional ninteger mean_mass differs from mass / n.
GasBox gas_box(const ParameterRecord& params) {
  GasBox gas;
  const std::int64_t n = params.few.numel();
  const double molecules = static_cast<double>(n);
  if (!has_gas_mixture(params)) {
    gas.mass = molecules * params.mg;
    gas.number_density = params.density / params.mg;
    gas.mean_mass = params.mg;
    return gas;
  }
  // Guards the divisions by molecules and the read of m(1) below.
  if (n <= 0 || params.m.empty()) {
    gas.mass = gas.number_density = gas.mean_mass = std::numeric_limits<double>::quiet_NaN();
    return gas;
  }
  const double m2 = params.m.element(1);
  gas.mass = (molecules - params.ninteger) * params.mg + params.ninteger * m2;
  gas.number_density = params.density / (gas.mass / molecules);
  // With n = 10, ninteger = 2.5, mg = 4 and m2 = 28, mass / n is 10 but mean_mass is 8.8.
  const double flown = static_cast<double>(fix_count(params.ninteger));
  gas.mean_mass = ((molecules - flown) * params.mg + flown * m2) / molecules;
  return gas;
}

}  // namespace quorvant
