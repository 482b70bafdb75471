// The rotational temperature of the summary.

#include "analysis/rotational_temperature.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "analysis/figure_text.hpp"
#include "motion/modes.hpp"
#include "motion/rotation.hpp"
#include "numerics/constants.hpp"
#include "numerics/fix_count.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {

namespace {

// Reduces the angular velocity and orientation histories of a molecular run to a mean temperature
// with an error over the copies, and words it for the summary. rotational_temperature fills in the
// numbers but leaves effective_temperature and source at their defaults; a caller that knows them
// must set them before asking for text, because reference_temperature picks the comparison value
// from the former. The formatted lines and the warning share that reference. NaN stands for a
// figure that could not be formed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Demands the exact shape, since the caller then indexes the raw data by S and K without a bounds
// check. A history kept for only some of the steps has another second extent and is turned down
// here.
bool has_extents(const HostArray& a, std::int64_t rows, std::int64_t S, std::int64_t K) {
  const std::vector<std::int64_t>& d = a.dims();
  return d.size() == 3 && d[0] == rows && d[1] == S && d[2] == K && a.numel() > 0;
}

// Why the scheme ran, after its name on the summary's line.
const char* rotation_source_text(RotationSource source) {
  switch (source) {
    case RotationSource::parameters:
      return " (the parameters' \"rotation\")";
    case RotationSource::option:
      return " (chosen by option)";
    case RotationSource::default_scheme:
      return " (the default: the parameters name no scheme)";
    case RotationSource::unknown:
      break;
  }
  return "";
}

}  // namespace

// Works in two stages, steps to one temperature per copy and copies to a mean, so that the error
// comes from the spread between copies and not from successive steps of one copy, which are
// correlated.
RotationalTemperature rotational_temperature(const ParameterRecord& params, const ResultArrays& results) {
  RotationalTemperature r;
  r.molecular = is_molecular(params);
  r.scheme = results.rotation;
  r.gas_temperature = params.T;
  // Set ahead of the early returns, so that each of them hands back NaN and not the struct's
  // default of 0 K.
  r.temperature = r.error = kNaN;
  if (!r.molecular || r.scheme == RotationScheme::frozen) return r;  // a frozen ion has no rotation

  const std::int64_t K = fix_count(params.threadc);
  const std::int64_t S = fix_count(params.ttotal);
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
      // The step runs faster than the copy: with S = 100, step j = 5 of copy k = 2 is column 205,
      // its quaternion starting at element 820 and its angular velocity at element 615.
      const std::int64_t column = j + S * k;
      const Quat q{quat[4 * column], quat[4 * column + 1], quat[4 * column + 2], quat[4 * column + 3]};
      const Vec3 w{omega[3 * column], omega[3 * column + 1], omega[3 * column + 2]};
      // A quaternion whose norm is off 1 would scale the rotated vector by the norm squared, and
      // so the energy by its fourth power.
      const Vec3 wb = to_body(normalised(q), w);
      const Vec3 lb = mat3_times(inertia, wb);
      // This is twice the rotational energy. Three rotational degrees of freedom hold 3/2 kB T, so
      // the division below is by 3 kB with no further factor of 2.
      twice_energy[static_cast<std::size_t>(j)] = (wb[0] * lb[0] + wb[1] * lb[1]) + wb[2] * lb[2];
    }
    copy_temperature[static_cast<std::size_t>(k)] =
        blocked_sum(twice_energy.data(), S) / static_cast<double>(S) / (3 * kBoltzmann);
  }
  const double copies = static_cast<double>(K);
  r.temperature = blocked_sum(copy_temperature.data(), K) / copies;
  // Copy temperatures of 290, 300 and 310 K give squares 100, 0 and 100, and an error of sqrt(200
  // / 2 / 3) = 5.8 K. One copy has no spread, so its error stays NaN.
  if (K > 1) {
    std::vector<double> squares(static_cast<std::size_t>(K));
    for (std::int64_t k = 0; k < K; ++k) {
      const double d = copy_temperature[static_cast<std::size_t>(k)] - r.temperature;
      squares[static_cast<std::size_t>(k)] = d * d;
    }
    r.error = std::sqrt(blocked_sum(squares.data(), K) / (copies - 1) / copies);
  }
  return r;
}

double reference_temperature(const RotationalTemperature& r) {
  return std::isfinite(r.effective_temperature) && r.effective_temperature > 0 ? r.effective_temperature
                                                                               : r.gas_temperature;
}

bool rotation_out_of_equilibrium(const RotationalTemperature& r) {
  // With a reference of 300 K, 265 K is out (0.117 off) and 275 K is not (0.083 off). A NaN
  // temperature compares false, so a run without histories gives no warning.
  return r.molecular && r.scheme != RotationScheme::frozen &&
         std::fabs(r.temperature / reference_temperature(r) - 1) > 0.1;
}

std::string format_rotation_lines(const RotationalTemperature& r) {
  if (!r.molecular) return "";
  char line[1024];
  std::string text;
  std::snprintf(line, sizeof line, "%-30s %s%s\n", "rotation scheme", rotation_scheme_name(r.scheme),
                rotation_source_text(r.source));
  text += line;
  if (r.scheme == RotationScheme::frozen) {
    std::snprintf(line, sizeof line, "%-30s %s\n", "rotational temperature T_rot",
                  "n/a (the ion does not turn: fixed orientations)");
    text += line;
    return text;
  }
  if (std::isnan(r.temperature)) {
    std::snprintf(line, sizeof line, "%-30s %s\n", "rotational temperature T_rot", "n/a (no orientation history)");
    text += line;
    return text;
  }
  // At zero field the summary sets T_eff equal to T, and then one ratio is printed instead of the
  // same one twice.
  const bool effective = reference_temperature(r) != r.gas_temperature;
  char ratios[96];
  if (effective) {
    std::snprintf(ratios, sizeof ratios, "%.3f T, %.3f T_eff", r.temperature / r.gas_temperature,
                  r.temperature / r.effective_temperature);
  } else {
    std::snprintf(ratios, sizeof ratios, "%.3f T", r.temperature / r.gas_temperature);
  }
  std::snprintf(line, sizeof line, "%-30s %s K (%s)\n", "rotational temperature T_rot",
                figure_with_error_text("%.4g", r.temperature, r.error).c_str(), ratios);
  text += line;
  return text;
}

std::string rotation_warning(const RotationalTemperature& r) {
  if (!rotation_out_of_equilibrium(r)) return "";
  const double ratio = r.temperature / reference_temperature(r);
  const bool effective = reference_temperature(r) != r.gas_temperature;
  char reference[96];
  if (effective) {
    std::snprintf(reference, sizeof reference,
                  "its effective temperature T_eff = %.4g K (the gas temperature "
                  "with the field heating)",
                  r.effective_temperature);
  } else {
    std::snprintf(reference, sizeof reference, "the gas temperature T = %.4g K", r.gas_temperature);
  }
  char line[1024];
  // The advice depends on the scheme: the written one can be exchanged for the conserving one,
  // while under the conserving one the cause must lie elsewhere. Frozen ions have already returned
  // above.
  if (r.scheme == RotationScheme::written) {
    std::snprintf(line, sizeof line,
                  "the ion rotates at %.3f times %s, %s than its collisions would keep it: the written "
                  "rotation scheme does not keep the rotational energy at the model's step lengths, and the cross "
                  "section shifts with it (docs/rotation.md gives measured shifts). Run with --rotation "
                  "conserving.",
                  ratio, reference, ratio < 1 ? "colder" : "hotter");
  } else {
    std::snprintf(line, sizeof line,
                  "the ion rotates at %.3f times %s with the conserving rotation scheme: its rotation is "
                  "not in equilibrium with its collisions (a run too short after the starting angular velocity, "
                  "or a collision model that shares energy with the rotation unlike the gas would), and the "
                  "cross section may carry that bias (docs/rotation.md).",
                  ratio, reference);
  }
  return line;
}

std::string format_rotation_text(const RotationalTemperature& r) {
  const std::string warning = rotation_warning(r);
  return format_rotation_lines(r) + (warning.empty() ? "" : "warning: " + warning + "\n");
}

}  // namespace quorvant
