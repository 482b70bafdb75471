// The sums over the encounters of a copy.

#include "motion/encounters.hpp"

#include <algorithm>

#include "numerics/numerics.hpp"

namespace quorvant {

Vec3 two_body_exit(const Vec3& g_in, const Vec3& v_entry, const Vec3& v_exit, double molecule_mass, double ion_mass) {
  // The ion takes up the momentum the molecule loses, so its velocity changes by -m/M times the
  // molecule's change; with equal masses, a change of -300 m/s shifts the relative velocity by
  // -600.
  const double share = 1 + molecule_mass / ion_mass;
  return Vec3{g_in[0] + share * (v_exit[0] - v_entry[0]), g_in[1] + share * (v_exit[1] - v_entry[1]),
              g_in[2] + share * (v_exit[2] - v_entry[2])};
}

void record_encounter(CopyState& state, const Vec3& g_in, const Vec3& g_out) {
  if (!state.record_encounters) return;
  const double g2 = (g_in[0] * g_in[0] + g_in[1] * g_in[1]) + g_in[2] * g_in[2];
  const double speed_in = scaled_norm3(g_in.data());
  const double speed_out = scaled_norm3(g_out.data());
  double one_minus_cos = 0;
  if (speed_in > 0 && speed_out > 0) {
    const double dot = (g_in[0] * g_out[0] + g_in[1] * g_out[1]) + g_in[2] * g_out[2];
    // Head-on reversal from (300, 0, 0) to (-300, 0, 0) gives -90000 / 300 / 300 = -1, hence 2; an
    // unchanged direction gives 0.
    one_minus_cos = 1 - (dot / speed_in) / speed_out;
    // Rounding can take the cosine a few ulps beyond +-1.
    one_minus_cos = std::clamp(one_minus_cos, 0.0, 2.0);
  }
  state.encounters.count = state.encounters.count + 1;
  // An encounter with zero exit speed still adds its count and entry g2, but no transfer.
  state.encounters.g2 = state.encounters.g2 + g2;
  state.encounters.g2_transfer = state.encounters.g2_transfer + g2 * one_minus_cos;
}

}  // namespace quorvant
