// The run options of the entry call: the rotation scheme and the orientation
// history, on short runs of the shipped examples.

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

struct RunResults {
  std::vector<std::vector<std::uint64_t>> bits;  // the 7 results, bit patterns
  std::vector<double> quat_track;
  std::vector<std::int64_t> quat_dims;
  RotationScheme scheme = RotationScheme::written;
};

std::vector<std::uint64_t> bits_of(const double* data, std::size_t n) {
  std::vector<std::uint64_t> out(n);
  if (n > 0) std::memcpy(out.data(), data, n * sizeof(double));
  return out;
}

// options == nullptr: the call without options, as the MEX module makes it.
RunResults run(const std::string& example, const SimulationOptions* options, int threads = 2) {
  OwnedParameters owned = testing::cut_example(example, 3, 12);
  omp_set_dynamic(0);
  omp_set_num_threads(threads);
  testing::RecordingHost host;
  ResultArrays results;
  if (options == nullptr) {
    Quorvant(owned.record, host, results);
  } else {
    Quorvant(owned.record, host, results, *options);
  }
  RunResults out;
  const MutableArrayView& pv = owned.record.Particlevpar;
  const MutableArrayView& cg = owned.record.collisionguest;
  out.bits.push_back(bits_of(pv.data, static_cast<std::size_t>(pv.numel())));
  out.bits.push_back(bits_of(cg.data, static_cast<std::size_t>(cg.numel())));
  for (const HostArray* a :
       {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time, &results.carry_time})
    out.bits.push_back(bits_of(a->data(), a->numel()));
  out.quat_dims = results.quat_track.dims();
  if (results.quat_track.numel() > 0)
    out.quat_track.assign(results.quat_track.data(), results.quat_track.data() + results.quat_track.numel());
  out.scheme = results.rotation;
  return out;
}

void expect_same_results(const RunResults& a, const RunResults& b) {
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(a.bits[i], b.bits[i]) << kResultNames[i];
}

TEST(RotationScheme, DefaultOptionsGiveTheCallWithoutOptionsBitForBit) {
  const SimulationOptions defaults;
  SimulationOptions recording;
  recording.record_orientation = true;
  for (const char* example : {"default", "hard_sphere", "trajectory"}) {
    SCOPED_TRACE(example);
    const RunResults plain = run(example, nullptr);
    expect_same_results(plain, run(example, &defaults));
    // Keeping the orientation history changes no result.
    expect_same_results(plain, run(example, &recording));
    EXPECT_EQ(plain.scheme, RotationScheme::written);
  }
}

TEST(RotationScheme, ConservingSchemeTurnsOnlyTheMolecularIon) {
  SimulationOptions conserving;
  conserving.rotation = RotationScheme::conserving;
  // Sphere mode has no rotation: the scheme changes nothing.
  expect_same_results(run("default", nullptr), run("default", &conserving));
  for (const char* example : {"hard_sphere", "trajectory"}) {
    SCOPED_TRACE(example);
    const RunResults written = run(example, nullptr);
    const RunResults other = run(example, &conserving);
    EXPECT_EQ(other.scheme, RotationScheme::conserving);
    EXPECT_NE(other.bits[4], written.bits[4]) << "omega_track";
    // Still independent of the thread count.
    expect_same_results(other, run(example, &conserving, 1));
    expect_same_results(other, run(example, &conserving, 5));
  }
}

TEST(RotationScheme, OrientationHistoryIsKeptInMolecularModeWhenAsked) {
  SimulationOptions recording;
  recording.record_orientation = true;
  EXPECT_TRUE(run("default", &recording).quat_track.empty()) << "sphere mode has no orientation";
  EXPECT_TRUE(run("trajectory", nullptr).quat_track.empty());
  for (RotationScheme scheme : {RotationScheme::written, RotationScheme::conserving}) {
    recording.rotation = scheme;
    const RunResults r = run("hard_sphere", &recording);
    ASSERT_EQ(r.quat_dims, (std::vector<std::int64_t>{4, 12, 3}));
    bool turned = false;
    for (std::size_t c = 0; c < r.quat_track.size() / 4; ++c) {
      const double* q = &r.quat_track[4 * c];
      EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-14);
      turned = turned || q[0] != 1.0;
    }
    EXPECT_TRUE(turned) << "the ion turns after its first contacts";
  }
}

// A frozen ion keeps the random orientation its copy drew: the same in every
// step of a copy, another in each copy, with no angular velocity at all; the
// contacts still move it (its velocities differ from the turning ion's).
TEST(RotationScheme, FrozenIonKeepsEachCopysRandomOrientation) {
  SimulationOptions frozen;
  frozen.rotation = RotationScheme::frozen;
  frozen.record_orientation = true;
  // Sphere mode has no rotation: nothing to freeze, nothing drawn.
  expect_same_results(run("default", nullptr), run("default", &frozen));
  for (const char* example : {"hard_sphere", "trajectory"}) {
    SCOPED_TRACE(example);
    const RunResults r = run(example, &frozen);
    EXPECT_EQ(r.scheme, RotationScheme::frozen);
    ASSERT_EQ(r.quat_dims, (std::vector<std::int64_t>{4, 12, 3}));
    const std::size_t steps = 12;
    std::vector<std::vector<double>> starts;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::vector<double> first(r.quat_track.begin() + 4 * steps * k, r.quat_track.begin() + 4 * (steps * k + 1));
      EXPECT_NEAR(first[0] * first[0] + first[1] * first[1] + first[2] * first[2] + first[3] * first[3], 1.0, 1e-14);
      EXPECT_NE(first[0], 1.0) << "copy " << k + 1 << " keeps the set-up's orientation";
      for (std::size_t j = 1; j < steps; ++j)
        for (std::size_t i = 0; i < 4; ++i)
          EXPECT_EQ(r.quat_track[4 * (steps * k + j) + i], first[i]) << "copy " << k + 1 << ", step " << j + 1;
      for (const std::vector<double>& other : starts) EXPECT_NE(first, other);
      starts.push_back(first);
    }
    for (std::uint64_t w : r.bits[4]) EXPECT_EQ(w, 0u) << "omega_track";
    EXPECT_NE(r.bits[2], run(example, nullptr).bits[2]) << "vel_track";
    expect_same_results(r, run(example, &frozen, 1));
    expect_same_results(r, run(example, &frozen, 5));
  }
}

}  // namespace
}  // namespace quorvant
