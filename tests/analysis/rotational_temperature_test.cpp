// The rotational temperature of the summary from angular-velocity and
// orientation histories whose body-frame rotation is known.

#include "analysis/rotational_temperature.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/summary.hpp"
#include "motion/rotation.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr double kB = 1.38e-23;

// K = 2 copies of S = 2 steps. Step j of copy k has the body-frame angular
// velocity scale_k * w_j in an orientation turned a quarter about z and then
// tilted, so that the space-frame angular velocity differs from it.
struct RotationRun {
  quorvant::testing::RecordingHost host;
  std::vector<double> inertia = {1e-46, 0, 0, 0, 2e-46, 0, 0, 0, 3e-46};  // I_m, diagonal
  std::vector<double> particlevpar = std::vector<double>(6, 0), collisionguest = {0, 0};
  ParameterRecord params;
  ResultArrays results;
  double expected[2] = {0, 0};  // per-copy T_rot

  explicit RotationRun(const double scale[2]) {
    params.caller = 1;
    params.T = 300;
    params.threadc = 2;
    params.ttotal = 2;
    params.I_m = {inertia.data(), 3, 3};
    params.Particlevpar = {particlevpar.data(), 2, 3};
    params.collisionguest = {collisionguest.data(), 1, 2};
    results.omega_track = HostArray(host, {3, 2, 2});
    results.quat_track = HostArray(host, {4, 2, 2});
    results.step_time = HostArray(host, {2, 2});
    results.pos_track = HostArray(host, {3, 2, 2});
    for (std::size_t i = 0; i < 4; ++i) results.step_time.data()[i] = 1e-10;
    const Vec3 body[2] = {{1e13, -4e12, 3e12}, {-2e12, 6e12, 5e12}};
    const Quat q[2] = {normalised({1, 0, 0, 1}), normalised({0.8, 0.3, -0.4, 0.35})};
    for (int k = 0; k < 2; ++k) {
      double sum = 0;
      for (int j = 0; j < 2; ++j) {
        const int column = j + 2 * k;
        Vec3 wb = body[j];
        for (double& x : wb) x *= scale[k];
        const Vec3 ws = to_space(q[j], wb);
        for (int i = 0; i < 3; ++i) results.omega_track.data()[3 * column + i] = ws[i];
        for (int i = 0; i < 4; ++i) results.quat_track.data()[4 * column + i] = q[j][i];
        sum += 1e-46 * wb[0] * wb[0] + 2e-46 * wb[1] * wb[1] + 3e-46 * wb[2] * wb[2];
      }
      expected[k] = sum / 2 / (3 * kB);
    }
  }
};

TEST(RotationalTemperature, BodyFrameEnergyAveragedOverStepsThenCopies) {
  const double scale[2] = {1.0, 1.3};
  RotationRun run(scale);
  const RotationalTemperature r = rotational_temperature(run.params, run.results);
  ASSERT_TRUE(r.molecular);
  const double mean = (run.expected[0] + run.expected[1]) / 2;
  const double d = run.expected[0] - mean;
  const double error = std::sqrt((d * d + d * d) / 1 / 2);
  EXPECT_NEAR(r.temperature, mean, 1e-12 * mean);
  EXPECT_NEAR(r.error, error, 1e-12 * error);
  EXPECT_EQ(r.gas_temperature, 300);

  // The same angular velocities taken as body-frame vectors would give
  // another figure: the orientation history matters.
  double space_sum = 0;
  for (int c = 0; c < 4; ++c) {
    const double* w = run.results.omega_track.data() + 3 * c;
    space_sum += 1e-46 * w[0] * w[0] + 2e-46 * w[1] * w[1] + 3e-46 * w[2] * w[2];
  }
  EXPECT_GT(std::fabs(space_sum / 4 / (3 * kB) - mean), 0.01 * mean);
}

// One copy of two steps, a tensor with products of inertia and orientations
// off every axis, worked by hand (I in 1e-46 kg m^2, w in 1e12 rad/s, so
// w . I w in 1e-22 J):
//   I = [2 0.5 0; 0.5 3 -1; 0 -1 4]
//   step 1: a quarter turn about z, q = (1, 0, 0, 1)/sqrt(2) (given
//     unnormalised): space x, y, z are body y, -x, z, so w = (3, 1, 2) in
//     space is w_b = (1, -3, 2); I w_b = (0.5, -10.5, 11); w_b . I w_b = 54.
//   step 2: a third of a turn about (1, 1, 1), q = (1, 1, 1, 1)/2: body x,
//     y, z lie along space y, z, x, so w = (2, 1, -1) in space is
//     w_b = (1, -1, 2); I w_b = (1.5, -4.5, 9); w_b . I w_b = 24.
//   T_rot = (54 + 24)/2 * 1e-22 / (3 kB).
// The diagonal alone would give 45 and 21, the opposite turns 30 and 12.
TEST(RotationalTemperature, HandWorkedTensorWithProductsOfInertiaAndTurnedOrientations) {
  quorvant::testing::RecordingHost host;
  std::vector<double> inertia = {2e-46, 0.5e-46, 0, 0.5e-46, 3e-46, -1e-46, 0, -1e-46, 4e-46};
  ParameterRecord params;
  params.caller = 1;
  params.T = 300;
  params.threadc = 1;
  params.ttotal = 2;
  params.I_m = {inertia.data(), 3, 3};
  ResultArrays results;
  results.omega_track = HostArray(host, {3, 2, 1});
  results.quat_track = HostArray(host, {4, 2, 1});
  const double omega[6] = {3e12, 1e12, 2e12, 2e12, 1e12, -1e12};
  const double quat[8] = {1, 0, 0, 1, 0.5, 0.5, 0.5, 0.5};
  std::copy(omega, omega + 6, results.omega_track.data());
  std::copy(quat, quat + 8, results.quat_track.data());

  const RotationalTemperature r = rotational_temperature(params, results);
  const double expected = (54 + 24) / 2.0 * 1e-22 / (3 * kB);  // 94.2 K
  EXPECT_NEAR(r.temperature, expected, 1e-12 * expected);
  EXPECT_TRUE(std::isnan(r.error));  // one copy

  // The body-frame rates worked out above are those of the rotation helpers.
  const Vec3 body[2] = {{1e12, -3e12, 2e12}, {1e12, -1e12, 2e12}};
  for (int j = 0; j < 2; ++j) {
    const Vec3 space = to_space(normalised({quat[4 * j], quat[4 * j + 1], quat[4 * j + 2], quat[4 * j + 3]}), body[j]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(space[i], omega[3 * j + i], 1e-3) << "step " << j + 1;
  }
}

TEST(RotationalTemperature, WarnsWhenMoreThanTenPercentFromTheGasTemperature) {
  // The body-frame rates above give about 190 K at scale 1; scale the copies
  // to land below, inside and above the 10% band around 300 K.
  const double base[2] = {1.0, 1.0};
  const double at_one = RotationRun(base).expected[0];
  struct Case {
    double t_over_T;
    bool warning;
  };
  for (const Case c : {Case{0.85, true}, Case{0.95, false}, Case{1.05, false}, Case{1.2, true}}) {
    SCOPED_TRACE(c.t_over_T);
    const double s = std::sqrt(c.t_over_T * 300 / at_one);
    const double scale[2] = {s, s};
    RotationRun run(scale);
    for (RotationScheme scheme : {RotationScheme::written, RotationScheme::conserving}) {
      run.results.rotation = scheme;
      const std::string text = format_rotation_text(rotational_temperature(run.params, run.results));
      EXPECT_THAT(text, HasSubstr(std::string("rotation scheme                ") + rotation_scheme_name(scheme)));
      EXPECT_THAT(text, HasSubstr("rotational temperature T_rot"));
      if (!c.warning) {
        EXPECT_THAT(text, Not(HasSubstr("warning")));
      } else if (scheme == RotationScheme::written) {
        EXPECT_THAT(text, HasSubstr("--rotation conserving"));
        EXPECT_THAT(text, HasSubstr("cross section"));
        // Measured figures belong to one ion; the warning points to them.
        EXPECT_THAT(text, HasSubstr("docs/rotation.md"));
        EXPECT_THAT(text, Not(HasSubstr("A^2")));
      } else {
        EXPECT_THAT(text, HasSubstr("warning"));
        EXPECT_THAT(text, Not(HasSubstr("Run with --rotation conserving")));
      }
    }
  }
}

// A drifting ion's collisions keep it at its effective temperature, above T
// at higher fields: T_rot is compared with that when the summary has it.
TEST(RotationalTemperature, ComparesWithTheEffectiveTemperatureWhenKnown) {
  const double base[2] = {1.0, 1.0};
  const double at_one = RotationRun(base).expected[0];
  const double s = std::sqrt(1.108 * 300 / at_one);
  const double scale[2] = {s, s};
  RotationRun run(scale);
  run.results.rotation = RotationScheme::conserving;
  RotationalTemperature r = rotational_temperature(run.params, run.results);
  EXPECT_THAT(format_rotation_text(r), HasSubstr("1.108 times the gas temperature"));  // no T_eff: against T
  r.effective_temperature = 332.4;
  const std::string text = format_rotation_text(r);
  EXPECT_THAT(text, HasSubstr("(1.108 T, 1.000 T_eff)"));
  EXPECT_THAT(text, Not(HasSubstr("warning")));
  r.effective_temperature = 400;
  EXPECT_THAT(format_rotation_text(r), HasSubstr("0.831 times its effective temperature T_eff = 400 K"));
}

TEST(RotationalTemperature, SphereModeSaysNothingAndAMissingHistoryIsNamed) {
  const double scale[2] = {1.0, 1.0};
  RotationRun sphere(scale);
  sphere.params.caller = 0;
  EXPECT_EQ(format_rotation_text(rotational_temperature(sphere.params, sphere.results)), "");
  sphere.params.Twave = 0;
  const PhysicalSummary s = compute_summary(sphere.params, sphere.results);
  EXPECT_THAT(format_summary_text(s), Not(HasSubstr("rotation")));
  EXPECT_THAT(format_summary_json(s), Not(HasSubstr("rotation")));

  RotationRun molecular(scale);
  molecular.results.quat_track = HostArray();
  const RotationalTemperature r = rotational_temperature(molecular.params, molecular.results);
  EXPECT_TRUE(std::isnan(r.temperature));
  EXPECT_THAT(format_rotation_text(r), HasSubstr("n/a"));
}

TEST(RotationalTemperature, SummaryFormsCarryTheFiguresAndTheScheme) {
  const double scale[2] = {1.0, 1.1};
  RotationRun run(scale);
  run.results.rotation = RotationScheme::conserving;
  const PhysicalSummary s = compute_summary(run.params, run.results);
  const std::string json = format_summary_json(s);
  EXPECT_THAT(json, HasSubstr("\"rotational_temperature\": "));
  EXPECT_THAT(json, HasSubstr("\"rotational_temperature_error\": "));
  EXPECT_THAT(json, HasSubstr("\"rotation_scheme\": \"conserving\""));
  EXPECT_THAT(format_summary_text(s), HasSubstr("rotation scheme                conserving"));
  // The written scheme's JSON has the figures, the scheme and the warning that its text has.
  run.results.rotation = RotationScheme::written;
  const PhysicalSummary w = compute_summary(run.params, run.results);
  const std::string written = format_summary_json(w);
  EXPECT_THAT(written, HasSubstr("\"rotational_temperature\": "));
  EXPECT_THAT(written, HasSubstr("\"rotation_scheme\": \"written\""));
  EXPECT_THAT(format_summary_text(w), HasSubstr("rotational temperature T_rot"));
  ASSERT_FALSE(w.warnings.empty());
  EXPECT_THAT(w.warnings.back(), HasSubstr("Run with --rotation conserving"));
  EXPECT_THAT(written, HasSubstr(w.warnings.back()));
}

// The scheme's line says why it ran when the front end tells the summary;
// the JSON form carries it as "rotation_source" when the parameters or an
// option chose the scheme.
TEST(RotationalTemperature, SchemeLineSaysWhyTheSchemeRan) {
  const double scale[2] = {1.0, 1.1};
  RotationRun run(scale);
  run.results.rotation = RotationScheme::conserving;
  struct Case {
    RotationSource source;
    const char* line;
    const char* json;
  };
  const Case cases[] = {
      {RotationSource::parameters, "rotation scheme                conserving (the parameters' \"rotation\")\n",
       "\"rotation_source\": \"parameters\""},
      {RotationSource::option, "rotation scheme                conserving (chosen by option)\n",
       "\"rotation_source\": \"option\""},
      {RotationSource::default_scheme,
       "rotation scheme                conserving (the default: the parameters name no scheme)\n", nullptr},
  };
  for (const Case& c : cases) {
    SummaryOptions options;
    options.rotation_source = c.source;
    const PhysicalSummary s = compute_summary(run.params, run.results, options);
    EXPECT_THAT(format_summary_text(s), HasSubstr(c.line));
    // The default's JSON summary is as it always was.
    if (c.json != nullptr)
      EXPECT_THAT(format_summary_json(s), HasSubstr(c.json));
    else
      EXPECT_THAT(format_summary_json(s), Not(HasSubstr("rotation_source")));
  }
  // Not told (a summary of stored results): the line as it was, no member.
  const PhysicalSummary s = compute_summary(run.params, run.results);
  EXPECT_THAT(format_summary_text(s), HasSubstr("rotation scheme                conserving\n"));
  EXPECT_THAT(format_summary_json(s), Not(HasSubstr("rotation_source")));
}

// A frozen ion does not turn: no rotational temperature, no warning about it
// (its zero angular velocity is no sign of a cold rotation).
TEST(RotationalTemperature, FrozenIonHasNoRotationalTemperature) {
  const double none[2] = {0.0, 0.0};
  RotationRun run(none);
  run.results.rotation = RotationScheme::frozen;
  const RotationalTemperature r = rotational_temperature(run.params, run.results);
  EXPECT_TRUE(std::isnan(r.temperature));
  EXPECT_FALSE(rotation_out_of_equilibrium(r));
  const std::string text = format_rotation_text(r);
  EXPECT_THAT(text, HasSubstr("rotation scheme                frozen"));
  EXPECT_THAT(text, HasSubstr("n/a (the ion does not turn"));
  EXPECT_THAT(text, Not(HasSubstr("warning")));
  const PhysicalSummary s = compute_summary(run.params, run.results);
  const std::string json = format_summary_json(s);
  EXPECT_THAT(json, HasSubstr("\"rotation_scheme\": \"frozen\""));
  EXPECT_THAT(json, HasSubstr("\"rotational_temperature\": null"));
}

}  // namespace
}  // namespace quorvant
