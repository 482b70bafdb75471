// The rotational temperature of the summary.

#include "cli/rotational_temperature.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "motion/rotation.hpp"
#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"

namespace quorvant::cli {

namespace {

// Measures how warm a molecular ion's rotation was and words the result for the summary.
// rotational_temperature averages the rotational energy over the steps of each copy, then over the
// copies. format_rotation_text prints that mean with its error and, when
// rotation_out_of_equilibrium finds it far from the gas temperature, adds a warning chosen by
// rotation scheme. NaN marks a figure that could not be formed, which the text shows as n/a.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::int64_t fix_count(double x) { return std::isfinite(x) && x > 0 ? static_cast<std::int64_t>(std::trunc(x)) : 0; }

bool has_extents(const HostArray& a, std::int64_t rows, std::int64_t S, std::int64_t K) {
  const std::vector<std::int64_t>& d = a.dims();
  // The length is tested first because the indexed reads after it need three extents.
  return d.size() == 3 && d[0] == rows && d[1] == S && d[2] == K && a.numel() > 0;
}

}  // namespace

RotationalTemperature rotational_temperature(const ParameterRecord& params, const ResultArrays& results) {
  RotationalTemperature r;
  r.molecular = params.caller == 1;
  r.scheme = results.rotation;
  r.gas_temperature = params.T;
  r.temperature = r.error = kNaN;
  if (!r.molecular) return r;

  const std::int64_t K = fix_count(params.threadc);
  const std::int64_t S = fix_count(params.ttotal);
  // The loops below index both tracks without further tests, so the extents must match exactly;
  // otherwise the temperature stays NaN.
  if (K == 0 || S == 0 || params.I_m.numel() < 9 || !has_extents(results.omega_track, 3, S, K) ||
      !has_extents(results.quat_track, 4, S, K))
    return r;

  Mat3 inertia;
  for (int e = 0; e < 9; ++e) inertia[e] = params.I_m.data[e];
  const double* omega = results.omega_track.data();
  const double* quat = results.quat_track.data();

  std::vector<double> copy_temperature(static_cast<std::size_t>(K));
  std::vector<double> twice_energy(static_cast<std::size_t>(S));
  for (std::int64_t k = 0; k < K; ++k) {
    for (std::int64_t j = 0; j < S; ++j) {
      // Steps run faster than copies: with S = 100, step j = 5 of copy k = 2 is column 205, so its
      // omega starts at 615 and its quaternion at 820.
      const std::int64_t column = j + S * k;
      const Quat q{quat[4 * column], quat[4 * column + 1], quat[4 * column + 2], quat[4 * column + 3]};
      const Vec3 w{omega[3 * column], omega[3 * column + 1], omega[3 * column + 2]};
      const Vec3 wb = to_body(normalised(q), w);
      const Vec3 lb = mat3_times(inertia, wb);
      // The angular velocity dotted with the angular momentum, both in the body frame, is twice
      // the rotational energy.
      twice_energy[static_cast<std::size_t>(j)] = (wb[0] * lb[0] + wb[1] * lb[1]) + wb[2] * lb[2];
    }
    // By equipartition three rotational degrees of freedom hold 3/2 kT, so the mean of twice the
    // energy is divided by 3k.
    copy_temperature[static_cast<std::size_t>(k)] =
        blocked_sum(twice_energy.data(), S) / static_cast<double>(S) / (3 * kBoltzmann);
  }
  const double copies = static_cast<double>(K);
  r.temperature = blocked_sum(copy_temperature.data(), K) / copies;
  if (K > 1) {
    std::vector<double> squares(static_cast<std::size_t>(K));
    for (std::int64_t k = 0; k < K; ++k) {
      const double d = copy_temperature[static_cast<std::size_t>(k)] - r.temperature;
      squares[static_cast<std::size_t>(k)] = d * d;
    }
    // Standard error of the mean over copies, which needs at least two: 290 K and 310 K give
    // squares of 100 each, then 200 / 1 / 2 = 100 and an error of 10 K.
    r.error = std::sqrt(blocked_sum(squares.data(), K) / (copies - 1) / copies);
  }
  return r;
}

bool rotation_out_of_equilibrium(const RotationalTemperature& r) {
  // A NaN temperature compares false and so raises no warning. At T = 300 K, 265 K is flagged (off
  // by 0.117) and 320 K is not (0.067).
  return r.molecular && std::fabs(r.temperature / r.gas_temperature - 1) > 0.1;
}

std::string format_rotation_text(const RotationalTemperature& r) {
  if (!r.molecular) return "";
  char line[512];
  std::string text;
  std::snprintf(line, sizeof line, "%-30s %s\n", "rotation scheme", rotation_scheme_name(r.scheme));
  text += line;
  if (std::isnan(r.temperature)) {
    text += "rotational temperature T_rot    n/a (no orientation history)\n";
    return text;
  }
  const std::string error = std::isnan(r.error) ? "n/a" : [&] {
    char b[32];
    std::snprintf(b, sizeof b, "%.2g", r.error);
    return std::string(b);
  }();
  std::snprintf(line, sizeof line, "%-30s %.4g +/- %s K (%.3f T)\n", "rotational temperature T_rot",
                r.temperature, error.c_str(), r.temperature / r.gas_temperature);
  text += line;
  if (!rotation_out_of_equilibrium(r)) return text;
  if (r.scheme == RotationScheme::written) {
    std::snprintf(line, sizeof line,
                  "warning: the ion rotates at %.3f times the gas temperature. The written rotation scheme loses "
                  "rotational energy at the model's step lengths; a rotation colder than the gas makes the cross "
                  "section too small (about -4%% at 0.55 T for methylammonium in helium). Run with --rotation "
                  "conserving (docs/rotation.md).\n",
                  r.temperature / r.gas_temperature);
  } else {
    std::snprintf(line, sizeof line,
                  "warning: the ion rotates at %.3f times the gas temperature with the conserving rotation "
                  "scheme: the rotation has not come to equilibrium with the gas (too few collisions per copy "
                  "after the starting angular velocity), and the cross section carries that bias; run longer "
                  "(docs/rotation.md).\n",
                  r.temperature / r.gas_temperature);
  }
  text += line;
  return text;
}

}  // namespace quorvant::cli
