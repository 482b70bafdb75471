// The orientation of a frozen ion.

#include "driver/fixed_orientation.hpp"

#include <cmath>

#include "motion/rotation.hpp"
#include "numerics/constants.hpp"
#include "numerics/random.hpp"

namespace quorvant {

void hold_fixed_orientation(CopyState& state) {
  // A uniform rotation from three uniforms (Shoemake's construction).
  const double u1 = draw_uniform(), u2 = draw_uniform(), u3 = draw_uniform();
  const double a = std::sqrt(1 - u1), c = std::sqrt(u1);
  const Quat q = normalised(Quat{c * std::cos(2 * kPi * u3), a * std::sin(2 * kPi * u2), a * std::cos(2 * kPi * u2),
                                 c * std::sin(2 * kPi * u3)});
  place_at_orientation(q, rigid_ion_of(state));
  state.ang_mom = Vec3{0, 0, 0};
  state.ang_vel = Vec3{0, 0, 0};
  state.impulse_tensor = Mat3{};  // infinite moments: an impulse moves the centre of mass only
}

}  // namespace quorvant
