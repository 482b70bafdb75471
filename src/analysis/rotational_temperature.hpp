#pragma once
// The molecular ion's rotational temperature over a run, from its angular
// velocity history, its orientation history and its inertia tensor
// (docs/rotation.md).

#include <limits>
#include <string>

#include "quorvant/parameters.hpp"
#include "quorvant/simulation_options.hpp"

namespace quorvant {

struct RotationalTemperature {
  bool molecular = false;  // caller == 1; nothing else is set in sphere mode
  RotationScheme scheme = RotationScheme::written;
  RotationSource source = RotationSource::unknown;  // why that scheme ran, when the front end says
  double gas_temperature = 0;                       // T, K
  // The ion's effective temperature (Wannier) when the summary knows it, K:
  // the temperature its collisions with the drifting gas keep it at, and so
  // what T_rot is compared with; NaN: T_rot is compared with T.
  double effective_temperature = std::numeric_limits<double>::quiet_NaN();
  double temperature = 0;  // T_rot, K (NaN without an orientation history)
  double error = 0;        // its standard error over the copies, K (NaN for fewer than 2)
};

// T_rot = <w_b . I_b w_b> / (3 kB). For step j of copy k, w_b is
// omega_track(:, j, k) taken into the body frame with the orientation after
// that step, quat_track(:, j, k): w_b = q* (x) (0, w) (x) q. I_b is the
// body-frame inertia tensor I_m (the ion's axes are the box axes at the
// start). Each copy's steps are averaged first; T_rot is the mean over the
// copies and its error their standard error.
RotationalTemperature rotational_temperature(const ParameterRecord& params, const ResultArrays& results);

// The summary lines: the scheme (and why it ran, when known), T_rot with its
// error, and a warning when T_rot is more than 10% away from the effective
// temperature (from T when that is not known). A frozen ion has no T_rot
// and no warning. Empty in sphere mode.
std::string format_rotation_text(const RotationalTemperature& rotation);
// The same without the warning: the scheme and T_rot.
std::string format_rotation_lines(const RotationalTemperature& rotation);
// That warning alone, without "warning: " (empty when there is none).
std::string rotation_warning(const RotationalTemperature& rotation);

// True when |T_rot / T_ref - 1| > 0.1, T_ref the effective temperature when
// known, else T.
bool rotation_out_of_equilibrium(const RotationalTemperature& rotation);

}  // namespace quorvant
