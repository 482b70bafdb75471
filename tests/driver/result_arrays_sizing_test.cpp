// The result arrays of a run sized from its steps, copies, kept histories and
// orientation, and a run too big for its host's memory refused as such.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "driver/result_arrays_sizing.hpp"
#include "host/null_host.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {
namespace {

using Dims = std::vector<std::int64_t>;

// A host that holds no more than `limit` doubles at once.
struct SmallStorage : NullHost {
  explicit SmallStorage(std::size_t most) : limit(most) {}
  double* allocate(std::size_t count) override {
    if (count > limit) throw std::bad_alloc();
    return HostServices::allocate(count);
  }
  std::size_t limit;
};

TEST(ResultArraysSizing, HistoriesKeepOneStepInEveryMAndTheOrientationEveryStep) {
  const struct {
    ResultSizes sizes;
    Dims track, step_time, quat;
  } cases[] = {
      {{10, 4, 1, false}, {3, 10, 4}, {10, 4}, {}},
      {{10, 4, 3, false}, {3, 3, 4}, {3, 4}, {}},   // steps 3, 6, 9
      {{10, 4, 11, false}, {3, 0, 4}, {0, 4}, {}},  // an interval beyond the run keeps no step
      {{10, 4, 0, false}, {}, {}, {}},              // no step histories at all
      {{10, 4, 1, true}, {3, 10, 4}, {10, 4}, {4, 10, 4}},
      {{7, 0, 1, false}, {3, 7, 0}, {7, 0}, {}},  // no copies
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(Dims{c.sizes.steps, c.sizes.copies, c.sizes.track_every}));
    NullHost storage;
    ResultArrays results;
    results.copy_finished = {1, 0};  // left as it was
    size_result_arrays(results, storage, c.sizes);
    EXPECT_EQ(results.track_every, c.sizes.track_every);
    EXPECT_EQ(results.vel_track.dims(), c.track);
    EXPECT_EQ(results.pos_track.dims(), c.track);
    EXPECT_EQ(results.omega_track.dims(), c.track);
    EXPECT_EQ(results.step_time.dims(), c.step_time);
    EXPECT_EQ(results.carry_time.dims(), (Dims{1, c.sizes.copies}));
    EXPECT_EQ(results.quat_track.dims(), c.quat);
    EXPECT_EQ(results.copy_finished, (std::vector<std::uint8_t>{1, 0}));
  }
}

TEST(ResultArraysSizing, TooLittleMemoryIsAnOutOfMemoryError) {
  SmallStorage storage(1000);
  ResultArrays results;
  try {
    size_result_arrays(results, storage, ResultSizes{1000, 2, 1, false});
    ADD_FAILURE() << "no error";
  } catch (const HostError& error) {
    EXPECT_EQ(error.identifier(), "quorvant:outOfMemory");
    EXPECT_THAT(error.what(), ::testing::HasSubstr("not enough memory for the step histories"));
  }
}

}  // namespace
}  // namespace quorvant
