// The encounter record (encounter_track): it changes no result, and its sums
// agree with the contacts each mode counts, on short runs of the shipped
// examples.

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/interaction_radius.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"
#include "support/hosts.hpp"
#include "support/run_checks.hpp"

namespace quorvant {
namespace {

constexpr std::int64_t kCopies = 3;
constexpr std::int64_t kSteps = 12;

struct RecordedRun {
  std::vector<std::vector<std::uint64_t>> bits;  // the 7 results
  std::vector<std::uint64_t> quat_bits;
  std::vector<std::int64_t> encounter_dims;
  std::vector<double> encounters;  // 3 x S x K
  std::vector<double> collisions;  // collisionguest
};

RecordedRun run(OwnedParameters owned, bool record, int threads = 2) {
  omp_set_dynamic(0);
  omp_set_num_threads(threads);
  SimulationOptions options;
  options.record_orientation = true;
  options.record_encounters = record;
  testing::RecordingHost host;
  ResultArrays results;
  Quorvant(owned.record, host, results, options);
  testing::expect_sound_finished_run(owned.record, results, "run");
  RecordedRun out;
  out.bits = testing::result_bits(owned.record, results);
  out.quat_bits = testing::bit_pattern(results.quat_track.data(), results.quat_track.numel());
  out.encounter_dims = results.encounter_track.dims();
  if (results.encounter_track.numel() > 0)
    out.encounters.assign(results.encounter_track.data(),
                          results.encounter_track.data() + results.encounter_track.numel());
  out.collisions.assign(owned.record.collisionguest.data,
                        owned.record.collisionguest.data + owned.record.collisionguest.numel());
  return out;
}

OwnedParameters cut(const std::string& example) { return testing::cut_example(example, kCopies, kSteps); }

// The encounters of copy k (0-based) over all its steps.
double encounters_of_copy(const RecordedRun& r, std::int64_t k) {
  double n = 0;
  for (std::int64_t j = 0; j < kSteps; ++j) n += r.encounters[static_cast<std::size_t>(3 * (j + kSteps * k))];
  return n;
}

// Every step's sums: a whole count, and with it g^2 > 0 and
// 0 <= sum g^2 (1 - cos chi) <= 2 sum g^2; nothing without an encounter.
void expect_sound_sums(const RecordedRun& r) {
  ASSERT_EQ(r.encounter_dims, (std::vector<std::int64_t>{3, kSteps, kCopies}));
  for (std::size_t c = 0; c < r.encounters.size() / 3; ++c) {
    const double count = r.encounters[3 * c], g2 = r.encounters[3 * c + 1], transfer = r.encounters[3 * c + 2];
    EXPECT_TRUE(count >= 0 && count == std::trunc(count)) << "column " << c << ": " << count;
    if (count == 0) {
      EXPECT_EQ(g2, 0) << "column " << c;
      EXPECT_EQ(transfer, 0) << "column " << c;
    } else {
      EXPECT_GT(g2, 0) << "column " << c;
      EXPECT_GE(transfer, 0) << "column " << c;
      EXPECT_LE(transfer, 2 * g2) << "column " << c;
    }
  }
}

TEST(EncounterRecord, ChangesNoResultBitForBit) {
  for (const char* example : {"default", "hard_sphere", "trajectory"}) {
    SCOPED_TRACE(example);
    const RecordedRun off = run(cut(example), false);
    const RecordedRun on = run(cut(example), true);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(off.bits[i], on.bits[i]) << kResultNames[i];
    EXPECT_EQ(off.quat_bits, on.quat_bits) << "quat_track";
    EXPECT_TRUE(off.encounters.empty());
    expect_sound_sums(on);
    // The record itself does not depend on the thread count.
    EXPECT_EQ(testing::bit_pattern(on.encounters.data(), on.encounters.size()),
              testing::bit_pattern(run(cut(example), true, 1).encounters.data(), on.encounters.size()));
  }
}

TEST(EncounterRecord, IsKeptOnlyWithEveryStep) {
  OwnedParameters owned = cut("default");
  SimulationOptions options;
  options.record_encounters = true;
  CopyRange every_third;
  every_third.track_every = 3;
  testing::RecordingHost host;
  ResultArrays results;
  run_ion_copies(owned.record, host, results, every_third, options);
  EXPECT_EQ(results.encounter_track.numel(), 0u);
  EXPECT_GT(results.vel_track.numel(), 0u);
}

// Sphere mode and hard spheres on every atom: each contact is one encounter
// that ends within the call, so a copy's encounters are its collision count.
TEST(EncounterRecord, EveryHardContactIsOneEncounter) {
  for (const char* example : {"default", "hard_sphere"}) {
    SCOPED_TRACE(example);
    const RecordedRun r = run(cut(example), true);
    for (std::int64_t k = 0; k < kCopies; ++k) {
      EXPECT_GT(r.collisions[static_cast<std::size_t>(k)], 0) << "copy " << k + 1;
      EXPECT_EQ(encounters_of_copy(r, k), r.collisions[static_cast<std::size_t>(k)]) << "copy " << k + 1;
    }
  }
}

// The trajectory method counts the partner and every joined molecule as a
// contact; each is an encounter once it has left the sphere, so the record
// holds no more than the collision count. With a budget no molecule uses up
// every one of them leaves and the two agree; with no budget the call ends
// after one step, before any molecule has left, and nothing is recorded.
TEST(EncounterRecord, TrajectoryMoleculesCountOnceTheyHaveLeft) {
  struct Case {
    double t_finalb;
    const char* relation;
  };
  for (const Case& c : {Case{1e-11, "at most"}, Case{1e-6, "equal"}, Case{0, "none"}}) {
    SCOPED_TRACE(c.relation);
    OwnedParameters owned = cut("trajectory");
    set_scalar_input(owned, "t_finalb", c.t_finalb);
    const RecordedRun r = run(std::move(owned), true);
    expect_sound_sums(r);
    for (std::int64_t k = 0; k < kCopies; ++k) {
      const double contacts = r.collisions[static_cast<std::size_t>(k)];
      const double encounters = encounters_of_copy(r, k);
      EXPECT_GT(contacts, 0) << "copy " << k + 1;
      EXPECT_LE(encounters, contacts) << "copy " << k + 1;
      if (c.relation == std::string("equal")) {
        EXPECT_EQ(encounters, contacts) << "copy " << k + 1;
      } else if (c.relation == std::string("none")) {
        EXPECT_EQ(encounters, 0) << "copy " << k + 1;
      } else {
        EXPECT_GT(encounters, 0) << "copy " << k + 1;
      }
    }
  }
}

TEST(EncounterRecord, InteractionRadiusIsTheContactDistance) {
  OwnedParameters owned = cut("trajectory");
  EXPECT_DOUBLE_EQ(interaction_radius(owned.record), 10e-10);
  set_scalar_input(owned, "enldom", 1.5);
  EXPECT_DOUBLE_EQ(interaction_radius(owned.record), 15e-10);
}

}  // namespace
}  // namespace quorvant
