/*
 * Tests the entry function from its input checks to the results of the copy loop. A call first
 * checks the record, then prints the two dipole lines, then runs the copies on OpenMP threads,
 * writing histories to ResultArrays and drift and collision counts into the record itself. The
 * loop tests run short cuts of the default example and compare results bit by bit between runs
 * that differ in one respect. Thread settings and the console interrupt request outlive a single
 * test, so tests set or clear what they depend on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "quorvant/console_host.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"
#include "support/hosts.hpp"
#include "support/run_checks.hpp"

namespace quorvant {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Copies the elements in storage order, column by column, so that they can be compared with a
// plain list.
std::vector<double> values(const MutableArrayView& v) { return std::vector<double>(v.data, v.data + v.numel()); }

TEST(Entry, NoCopiesGivesEmptyHistoriesUnchangedInOutArraysAndTheDipoleLines) {
  OwnedParameters owned = testing::default_example();
  set_scalar_input(owned, "threadc", 0.75);  // fix gives 0 copies
  set_scalar_input(owned, "ttotal", 7.9);    // fix gives 7 steps
  // The elements all differ and none is zero, so clearing or reordering the array would show in
  // the check after the run.
  set_matrix_input(owned, "Particlevpar", MatrixValue{2, 3, {1, 2, 3, 4, 5, 6}});
  set_matrix_input(owned, "collisionguest", MatrixValue{1, 2, {7, 8}});
  ConsoleHost host(nullptr, true);
  ResultArrays results;

  Quorvant(owned.record, host, results);

  using Dims = std::vector<std::int64_t>;
  // The step extent is 7 although no copy runs: the histories are shaped from fix(ttotal) and
  // fix(threadc) alone.
  EXPECT_EQ(results.vel_track.dims(), (Dims{3, 7, 0}));
  EXPECT_EQ(results.pos_track.dims(), (Dims{3, 7, 0}));
  EXPECT_EQ(results.omega_track.dims(), (Dims{3, 7, 0}));
  EXPECT_EQ(results.step_time.dims(), (Dims{7, 0}));
  EXPECT_EQ(results.carry_time.dims(), (Dims{1, 0}));
  EXPECT_TRUE(results.copy_finished.empty());
  EXPECT_EQ(values(owned.record.Particlevpar), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(values(owned.record.collisionguest), (std::vector<double>{7, 8}));
  // The default ion is one +1 atom at the origin.
  EXPECT_THAT(host.lines(), ElementsAre("Dipole moment value is given by 0.000000 Debyes \n",
                                        "Dipole moment vector value is given by 0.000000 0.000000 0.000000 Debyes \n"));
}

// One violation: mutate spoils an otherwise valid default example, and named is the input, in
// quotes, that the error message has to mention.
struct BadInputCase {
  const char* what;
  std::function<void(OwnedParameters&)> mutate;
  const char* named;
};

// Arrays the file format cannot express (wrong fixed shapes) are pointed at this storage.
const double kNine[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Each row breaks one rule and must raise the bad-input error for the right input, before a line
// is printed or a history allocated.
TEST(Entry, PreconditionViolationsAreRejectedBeforeAnythingRuns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto scalar = [](const char* name, double v) { return [=](OwnedParameters& o) { set_scalar_input(o, name, v); }; };
  auto matrix = [](const char* name, MatrixValue m) {
    return [=](OwnedParameters& o) { set_matrix_input(o, name, m); };
  };
  // Builds a valid travelling wave, with 2 time rows and 3 space columns, and applies `more` last
  // so that it can spoil one value. Without the valid part an earlier check could fire and name
  // another input.
  auto twave = [](std::function<void(OwnedParameters&)> more) {
    return [=](OwnedParameters& o) {
      set_scalar_input(o, "Twave", 1);
      set_matrix_input(o, "Efieldmatrix", MatrixValue{2, 3, {1, 1, 1, 1, 1, 1}});
      set_scalar_input(o, "totaltime", 2);
      set_scalar_input(o, "totalspace", 3);
      set_scalar_input(o, "wavelength", 1e-3);
      set_scalar_input(o, "frequency", 1e4);
      more(o);
    };
  };
  // The default example is in sphere mode, which does not check the force-field inputs. caller = 1
  // with EHSS = 0 selects the trajectory method, and `more` then spoils one of its arrays.
  auto molecular_tm = [](std::function<void(OwnedParameters&)> more) {
    return [=](OwnedParameters& o) {
      set_scalar_input(o, "caller", 1);
      set_scalar_input(o, "EHSS", 0);
      more(o);
    };
  };
  const BadInputCase cases[] = {
      {"more copies than Particlevpar rows", scalar("threadc", 5), "'Particlevpar'"},
      {"more copies than collisionguest elements", matrix("collisionguest", MatrixValue{3, 1, {0, 0, 0}}),
       "'collisionguest'"},
      {"Particlevpar with 2 columns", matrix("Particlevpar", MatrixValue{4, 2, std::vector<double>(8, 0)}),
       "'Particlevpar'"},
      {"atom table without charges", matrix("DATA_atomsr", MatrixValue{1, 4, {0, 0, 0, 3}}), "'DATA_atomsr'"},
      {"negative threadc", scalar("threadc", -1), "'threadc'"},
      {"NaN threadc", scalar("threadc", nan), "'threadc'"},
      {"negative ttotal", scalar("ttotal", -2), "'ttotal'"},
      {"NaN ttotal", scalar("ttotal", nan), "'ttotal'"},
      {"infinite ttotal", scalar("ttotal", inf), "'ttotal'"},
      {"history too large to store", scalar("ttotal", 1e18), "'ttotal'"},
      {"I_minvc not 3x3",
       [](OwnedParameters& o) {
         // The view is replaced directly, so the record does not own this data. kNine has static
         // storage and outlives every record, and 2 x 3 stays within its nine elements.
         o.record.I_minvc = ArrayView{kNine, 2, 3};
       },
       "'I_minvc'"},
      {"I_m not 3x3",
       [](OwnedParameters& o) {
         o.record.I_m = ArrayView{kNine, 3, 2};
       },
       "'I_m'"},
      {"center_of_mass a column",
       [](OwnedParameters& o) {
         // Three elements is the right number, so only a check of the shape itself can refuse
         // this.
         o.record.center_of_mass = ArrayView{kNine, 3, 1};
       },
       "'center_of_mass'"},
      {"sphere mode with fewer masses than molecules", matrix("m", MatrixValue{1, 1, {4.65e-26}}), "'m'"},
      {"no gas molecule", matrix("few", MatrixValue{1, 0, {}}), "'few'"},
      {"mixture with more species-2 molecules than molecules",
       [](OwnedParameters& o) {
         set_scalar_input(o, "mixture", 1);
         set_scalar_input(o, "ninteger", 201);
       },
       "'ninteger'"},
      // The set-up sizes the box with ninteger molecules of species 2 as given:
      // 200.5 of 200 molecules would weigh more molecules than there are.
      {"mixture with a fractional species-2 count beyond the molecules",
       [](OwnedParameters& o) {
         set_scalar_input(o, "mixture", 1);
         // Cutting the fraction off before the check would give 200 and let the value pass, so
         // ninteger has to be compared as given.
         set_scalar_input(o, "ninteger", 200.5);
       },
       "'ninteger'"},
      {"mixture with a negative species-2 count",
       [](OwnedParameters& o) {
         set_scalar_input(o, "mixture", 1);
         set_scalar_input(o, "ninteger", -1);
       },
       "'ninteger'"},
      {"mixture with a NaN species-2 count",
       [](OwnedParameters& o) {
         set_scalar_input(o, "mixture", 1);
         set_scalar_input(o, "ninteger", std::numeric_limits<double>::quiet_NaN());
       },
       "'ninteger'"},
      {"wave table with fewer rows than time samples", twave(scalar("totaltime", 2.5)), "'totaltime'"},
      {"wave with fewer than one space sample", twave(scalar("totalspace", 0.5)), "'totalspace'"},
      {"wave with zero wavelength", twave(scalar("wavelength", 0)), "'wavelength'"},
      {"wave with infinite frequency", twave(scalar("frequency", inf)), "'frequency'"},
      {"trajectory method with a factor per atom missing",
       molecular_tm(matrix("firstfactor", MatrixValue{2, 1, {1, 2}})), "'firstfactor'"},
      {"trajectory method with an empty charge vector", molecular_tm(matrix("charge_value", MatrixValue{0, 1, {}})),
       "'charge_value'"},
  };
  for (const BadInputCase& c : cases) {
    // A new record for every row, so that one violation cannot hide behind another.
    OwnedParameters owned = testing::default_example();
    c.mutate(owned);
    ConsoleHost host(nullptr, true);
    ResultArrays results;
    try {
      Quorvant(owned.record, host, results);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), kBadInputIdentifier) << c.what;
      EXPECT_THAT(error.what(), HasSubstr(c.named)) << c.what;
    }
    // The dipole lines are the first output of a run, so an empty list shows that the check came
    // before them.
    EXPECT_TRUE(host.lines().empty()) << c.what << ": something ran before the check";
    EXPECT_EQ(results.vel_track.numel(), 0u) << c.what;
  }
}

// Only check_preconditions is called, so these variants show that the checks accept them without
// spending time on a simulation.
TEST(Entry, ValidVariantsOfTheCheckedInputsPass) {
  // The boundaries of the checks above: these must be accepted.
  const std::vector<std::function<void(OwnedParameters&)>> variants = {
      [](OwnedParameters& o) { set_scalar_input(o, "threadc", 4.9); },  // fix(4.9) = 4 copies fit
      [](OwnedParameters& o) {  // more rows and elements than copies; any column count when no copy runs
        set_scalar_input(o, "threadc", 0);
        set_matrix_input(o, "Particlevpar", MatrixValue{1, 2, {0, 0}});
      },
      [](OwnedParameters& o) {  // molecular mode does not read m per molecule
        set_scalar_input(o, "caller", 1);
        // In sphere mode the same single mass is refused, because that mode needs one for each
        // molecule.
        set_matrix_input(o, "m", MatrixValue{1, 1, {1e-26}});
      },
      [](OwnedParameters& o) {  // wave samples equal to the table extents
        set_scalar_input(o, "Twave", 1);
        set_matrix_input(o, "Efieldmatrix", MatrixValue{2, 3, {1, 1, 1, 1, 1, 1}});
        set_scalar_input(o, "totaltime", 2);
        set_scalar_input(o, "totalspace", 3);
      },
  };
  for (std::size_t i = 0; i < variants.size(); ++i) {
    OwnedParameters owned = testing::default_example();
    variants[i](owned);
    EXPECT_NO_THROW(check_preconditions(owned.record)) << "variant " << i;
  }
}

// A short version of the default example with `copies` copies of `steps` steps.
OwnedParameters short_run(std::int64_t copies, double steps) { return testing::cut_example("default", copies, steps); }

// Copies of everything the loop tests compare, so that an outcome stays valid after its record and
// result arrays are gone.
struct RunOutcome {
  std::vector<std::vector<std::uint64_t>> bits;  // the 7 results in output order
  std::vector<double> particlevpar, collisionguest, step_time, carry_time, pos_track;
  std::vector<std::string> lines;
};

// Runs the record with a given thread count and expects every copy to finish. The record is
// changed by the run, so each call needs a fresh one. Dynamic adjustment is turned off because the
// runtime could otherwise use fewer threads than the test asks for.
RunOutcome run(OwnedParameters& owned, int threads) {
  omp_set_dynamic(0);
  omp_set_num_threads(threads);
  ConsoleHost host(nullptr, true);
  ResultArrays results;
  Quorvant(owned.record, host, results);
  RunOutcome out;
  const MutableArrayView& pv = owned.record.Particlevpar;
  const MutableArrayView& cg = owned.record.collisionguest;
  out.bits = testing::result_bits(owned.record, results);
  out.particlevpar.assign(pv.data, pv.data + pv.numel());
  out.collisionguest.assign(cg.data, cg.data + cg.numel());
  out.step_time.assign(results.step_time.data(), results.step_time.data() + results.step_time.numel());
  out.carry_time.assign(results.carry_time.data(), results.carry_time.data() + results.carry_time.numel());
  out.pos_track.assign(results.pos_track.data(), results.pos_track.data() + results.pos_track.numel());
  out.lines = host.lines();
  EXPECT_EQ(results.copy_finished, std::vector<std::uint8_t>(results.copy_finished.size(), 1));
  return out;
}

// Covers one thread, several copies per thread and as many threads as copies. The second run with
// 2 threads comes after the others in the same process, so state left behind by a call would show
// as a difference.
TEST(EntryLoop, ResultsAreBitwiseIdenticalForAnyThreadCountAndAcrossCalls) {
  std::vector<RunOutcome> outcomes;
  for (int threads : {1, 2, 8, 2}) {
    OwnedParameters owned = short_run(8, 40);
    outcomes.push_back(run(owned, threads));
  }
  for (std::size_t r = 1; r < outcomes.size(); ++r)
    for (std::size_t i = 0; i < 7; ++i)
      EXPECT_EQ(outcomes[r].bits[i], outcomes[0].bits[i]) << kResultNames[i] << " run " << r;
  // Every copy printed its temperature and progress line, besides the two dipole lines.
  EXPECT_EQ(outcomes[0].lines.size(), 2u + 2u * 8u);
  // Without a contact the comparison above would say nothing about the collision code.
  EXPECT_GT(outcomes[0].collisionguest[0], 0) << "the example should see contacts within 40 steps";
}

// The gas drift is added to the recorded positions only and does not act on the motion. All
// results except number 3 counted from 0, the position history, must therefore keep their bits.
TEST(EntryLoop, GasDriftShiftsOnlyTheRecordedYDisplacement) {
  OwnedParameters still = short_run(2, 30);
  OwnedParameters drifting = short_run(2, 30);
  const double vgas = 50;
  set_scalar_input(drifting, "vgas", vgas);
  const RunOutcome a = run(still, 2), b = run(drifting, 2);
  for (std::size_t i : {0u, 1u, 2u, 4u, 5u, 6u}) EXPECT_EQ(b.bits[i], a.bits[i]) << kResultNames[i];
  const std::size_t S = 30;
  for (std::size_t k = 0; k < 2; ++k) {
    double shift = 0;
    for (std::size_t j = 0; j < S; ++j) {
      // The shift grows along the copy: after step j it is vgas times the sum of all step times so
      // far, and it starts again at 0 for the next copy.
      shift += a.step_time[j + S * k] * vgas;
      // Start of the three components of one step. For the first step of the second copy it is 3 *
      // (0 + 30) = 90, so x is element 90 and y element 91.
      const std::size_t at = 3 * (j + S * k);
      EXPECT_EQ(b.pos_track[at], a.pos_track[at]);
      // The relative part allows for rounding in the long sum; the small constant keeps the bound
      // above zero when the shift is zero.
      EXPECT_NEAR(b.pos_track[at + 1] - a.pos_track[at + 1], shift, 1e-9 * std::fabs(shift) + 1e-20) << j;
    }
  }
}

// Both runs make 12 steps, but a step number can equal 12 and never 12.5, so only the first run
// adds the carry to the time that divides the drift. The histories must stay bitwise the same.
TEST(EntryLoop, LastStepCarryCountsOnlyWhenTtotalIsAStepNumber) {
  OwnedParameters whole = short_run(2, 12);
  OwnedParameters fractional = short_run(2, 12.5);  // also 12 steps
  const RunOutcome a = run(whole, 2), b = run(fractional, 2);
  for (std::size_t i = 2; i < 7; ++i) EXPECT_EQ(b.bits[i], a.bits[i]) << kResultNames[i];
  for (std::size_t k = 0; k < 2; ++k) {
    double total = 0;
    for (std::size_t j = 0; j < 12; ++j) total += a.step_time[j + 12 * k];
    const double carry = a.carry_time[k];
    // With a carry of 0 both divisors would be equal and the test would pass without showing
    // anything.
    ASSERT_NE(carry, 0) << "the test needs a non-zero carry";
    for (std::size_t i = 0; i < 3; ++i) {
      // drift / (total + carry) against drift / total
      const double with_carry = a.particlevpar[k + 2 * i], without = b.particlevpar[k + 2 * i];
      // Multiplying each drift by its own divisor gives back the same displacement. With a
      // displacement of 6, a total of 10 and a carry of 2, that is 0.5 * 12 = 0.6 * 10. The arrays
      // have 2 rows, hence the index k + 2 * i.
      EXPECT_NEAR(with_carry * (total + carry), without * total, 1e-9 * std::fabs(without * total)) << k << "," << i;
    }
  }
}

// With no steps both the displacement and the time are 0, and 0 / 0 gives NaN. The copies still
// start and end normally, so each prints its two lines.
TEST(EntryLoop, NoStepsStillRunsEachCopyAndGivesNaNDrift) {
  OwnedParameters owned = short_run(2, 0);
  const RunOutcome out = run(owned, 2);
  EXPECT_EQ(out.lines.size(), 2u + 2u * 2u);
  for (double v : out.particlevpar) EXPECT_TRUE(std::isnan(v));
  EXPECT_EQ(out.collisionguest, (std::vector<double>{0, 0}));
  EXPECT_EQ(out.carry_time, (std::vector<double>{0, 0}));
  EXPECT_TRUE(out.step_time.empty());
}

// The error must not leave the parallel loop on its own thread: it is kept until the loop is over
// and then raised to the caller. Copy 2 shares a thread with the failing copy 1 and is skipped,
// while the other thread completes copies 3 and 4.
TEST(EntryLoop, ErrorOnAWorkerEndsItsBlockOthersFinishAndItIsRaisedAfterTheLoop) {
  omp_set_dynamic(0);
  omp_set_num_threads(2);  // static blocks: copies 1-2 and 3-4
  OwnedParameters owned = short_run(4, 5);
  testing::RecordingHost host;
  // The two spaces before the 1 belong to the printed line; the prefix has to match them exactly.
  host.fail_line_starting_with("Temperature for this  1 guy");  // fails copy 1
  ResultArrays results;
  try {
    Quorvant(owned.record, host, results);
    ADD_FAILURE() << "no error raised";
  } catch (const HostError& error) {
    EXPECT_THAT(error.what(), HasSubstr("failed the line on purpose"));
  }
  EXPECT_EQ(results.copy_finished, (std::vector<std::uint8_t>{0, 0, 1, 1}));
  const MutableArrayView& cg = owned.record.collisionguest;
  EXPECT_EQ(cg.data[1], 0) << "copy 2 must have been skipped";
}

TEST(EntryLoop, InterruptRequestedBeforeTheRunEndsItWithAnInterruptError) {
  OwnedParameters owned = short_run(2, 5);
  ConsoleHost host(nullptr, true);
  ResultArrays results;
  // The request is static and not tied to this host, so it has to be cleared below or the next run
  // in this program would be interrupted too. EXPECT_THROW does not leave the test on failure, so
  // the clearing is reached either way.
  ConsoleHost::request_interrupt(2);
  EXPECT_THROW(Quorvant(owned.record, host, results), InterruptError);
  ConsoleHost::clear_interrupt();
  EXPECT_EQ(results.copy_finished, (std::vector<std::uint8_t>{0, 0}));
  // The dipole lines are printed before the request takes effect, and no copy gets as far as
  // printing its own.
  EXPECT_THAT(host.lines(), ElementsAre(StartsWith("Dipole moment value"), StartsWith("Dipole moment vector")));
}

// progress() groups the reported values by copy number, so the order in which the threads report
// does not matter. Within a copy the order counts: steps 1 to 4, then a single 0 at the end.
TEST(EntryLoop, ProgressIsReportedAfterEveryStepAndOnceAtTheEndOfEachCopy) {
  OwnedParameters owned = short_run(3, 4);
  omp_set_num_threads(2);
  testing::RecordingHost host;
  ResultArrays results;
  Quorvant(owned.record, host, results);
  const std::vector<double> expected = {1, 2, 3, 4, 0};
  EXPECT_EQ(host.progress(), (std::map<double, std::vector<double>>{{1, expected}, {2, expected}, {3, expected}}));
}

}  // namespace
}  // namespace quorvant
