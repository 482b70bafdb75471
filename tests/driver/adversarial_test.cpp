// Hostile but admissible inputs through the whole entry function: every case
// must end with a defined result or a clear host error, never a crash, a hang
// or an uninitialised read (the sanitizer build runs this program too).
//
// The test host ends a case that would run for ever through an interrupt
// after a fixed number of polls (the poll budget). Only the cases listed as
// long by design may need it; any other case that does is a hang.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"
#include "support/hosts.hpp"
#include "support/run_checks.hpp"

namespace quorvant {
namespace {

using ::testing::HasSubstr;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Polls of one admissible run of the small bases number about 10^4 (sphere,
// hard-sphere atoms) to 5 * 10^4 (trajectory); this budget lets each of them
// finish several times over and ends an endless case within a second.
constexpr std::int64_t kPollBudget = 400000;

// run_case sorts each run into one of these. input_error is told from other_error by the error's
// identifier alone, and budget means that the test host itself ended the run.
enum class Outcome { ran, input_error, other_error, budget };

// Text for the printed table. The last return is reached only by a value outside the enumeration,
// since each named outcome returns from its own case.
const char* outcome_text(Outcome o) {
  switch (o) {
    case Outcome::ran:
      return "runs";
    case Outcome::input_error:
      return "input error";
    case Outcome::other_error:
      return "host error";
    case Outcome::budget:
      return "needed the poll budget";
  }
  return "?";
}

// What one run left behind, copied out so that it can be compared after the record and the result
// arrays of the run are gone.
struct CaseResult {
  Outcome outcome = Outcome::ran;
  std::string identifier, message;
  // Shown in the table, so that a case creeping towards its budget can be seen before it fails.
  std::int64_t polls = 0;
  // One flag per copy, 1 when the copy ended normally. Its length also sets how many entries
  // counts and drift receive, so with no copies all three are empty.
  std::vector<std::uint8_t> copy_finished;
  std::vector<double> counts;                    // collisionguest(1..K)
  // Stored row after row, three values per copy: copy 2 fills elements 3 to 5.
  std::vector<double> drift;                     // Particlevpar rows 1..K
  std::vector<std::vector<std::uint64_t>> bits;  // the 7 results, bit patterns
  std::vector<std::string> lines;                // sorted: copies print in any order
};

// Runs one record through the entry function and turns whatever happens into a CaseResult, so a
// test can compare failed runs as well as finished ones. The thread count is fixed at 2 so that
// the copy loop is exercised in parallel. The run writes into the record's Particlevpar and
// collisionguest, so a caller needs a fresh record for every case.
CaseResult run_case(OwnedParameters& owned, std::int64_t budget = kPollBudget) {
  omp_set_dynamic(0);
  omp_set_num_threads(2);
  testing::RecordingHost host(budget + 1);  // every poll after `budget` polls is an interrupt
  ResultArrays results;
  CaseResult r;
  try {
    Quorvant(owned.record, host, results);
  } catch (const InterruptError& error) {
    // An interrupt counts as the budget only when this host reports having raised it. One from
    // elsewhere becomes other_error, and expect_sound then checks its message.
    r.outcome = host.interrupted() ? Outcome::budget : Outcome::other_error;
    r.identifier = error.identifier();
    r.message = error.what();
  } catch (const HostError& error) {
    // A refused input carries kBadInputIdentifier. Other host errors, such as a failed allocation,
    // carry different identifiers and are held to the looser message check.
    r.outcome = error.identifier() == kBadInputIdentifier ? Outcome::input_error : Outcome::other_error;
    r.identifier = error.identifier();
    r.message = error.what();
  }
  r.polls = host.polls();
  r.copy_finished = results.copy_finished;
  const ArrayView pv = owned.record.Particlevpar.view();
  const ArrayView cg = owned.record.collisionguest.view();
  // This also runs after an error, so counts and drift may describe copies that never finished. k
  // and i are 1-based, as the views' element and at expect.
  for (std::size_t k = 1; k <= results.copy_finished.size(); ++k) {
    r.counts.push_back(cg.element(static_cast<std::int64_t>(k)));
    for (std::int64_t i = 1; i <= 3; ++i) r.drift.push_back(pv.at(static_cast<std::int64_t>(k), i));
  }
  // Bit patterns rather than doubles: a NaN equals itself only when compared by its bits, and many
  // cases here may produce NaN.
  r.bits = testing::result_bits(owned.record, results);
  r.lines = host.lines();
  std::sort(r.lines.begin(), r.lines.end());
  return r;
}

// A small, fast version of a shipped example: 20 gas molecules, 2 copies of 3 steps.
OwnedParameters small_base(const std::string& example, std::int64_t gas = 20) {
  // cut_example shortens the run, and the lines below shorten the gas. The example must hold at
  // least `gas` elements in both few and m, because the copies read that many without a check.
  OwnedParameters owned = testing::cut_example(example, 2, 3);
  const ParameterRecord& r = owned.record;
  // The values are copied out before either input is set, because r refers to the very record that
  // the two calls below change. Both inputs get the same length, since sphere mode refuses fewer
  // masses than molecules.
  std::vector<double> few(r.few.data, r.few.data + gas), m(r.m.data, r.m.data + gas);
  set_matrix_input(owned, "few", MatrixValue{1, gas, few});
  set_matrix_input(owned, "m", MatrixValue{1, gas, m});
  return owned;
}

// One starting point of the scalar sweep. For a name in unread the sweep demands results identical
// to the base run for every value tried, so a name belongs there only if no code path of that mode
// looks at it, input checks included.
struct Base {
  const char* name;
  const char* example;
  std::set<std::string> unread;  // scalar inputs this mode never reads (with the base's switches)
};

// Read only when Twave is 1, when mixture is 1, and only by the trajectory method.
const std::set<std::string> kWaveOnly = {"totalspace", "totaltime", "frequency", "wavelength"};
const std::set<std::string> kTrajectoryOnly = {"Force_const", "Force_constb",  "stay_in_box",  "t_finalb",
                                               "multmax",     "maxvel",        "t_step_multi", "timestep2",
                                               "to_surface",  "velpotincrease"};

// The union of the parts. A name listed twice is kept once, so overlapping groups do no harm.
std::set<std::string> joined(std::initializer_list<std::set<std::string>> parts) {
  std::set<std::string> all;
  for (const auto& p : parts) all.insert(p.begin(), p.end());
  return all;
}

// The trajectory base leaves kTrajectoryOnly out of its unread set because that mode reads those
// inputs; Force_constb is the exception and is listed by itself. EHSS is unread only in the sphere
// base, as the molecular modes use it to choose between them.
const std::vector<Base>& bases() {
  static const std::vector<Base> list = {
      {"sphere", "default", joined({kWaveOnly, kTrajectoryOnly, {"ninteger", "EHSS"}})},
      {"hard-sphere atoms", "hard_sphere", joined({kWaveOnly, kTrajectoryOnly, {"ninteger"}})},
      {"trajectory", "trajectory", joined({kWaveOnly, {"ninteger", "Force_constb"}})},
  };
  return list;
}

// The inputs swept by the first test. A new scalar input has to be added here to be covered, to
// kFlags if it is a switch, and to the unread set of each base that ignores it.
const std::vector<std::string> kScalarNames = {
    "caller",     "m_w",           "threadc",     "T",         "mg",          "dia",          "omegax",
    "omegay",     "omegaz",        "ttotal",      "density",   "enldom",      "velguess",     "seed",
    "enhance",    "E_0",           "Force_const", "practdist", "stay_in_box", "t_finalb",     "Force_constb",
    "mixture",    "ninteger",      "EHSS",        "multmax",   "maxvel",      "t_step_multi", "vgas",
    "Twave",      "totalspace",    "totaltime",   "frequency", "wavelength",  "timestep",     "timestep2",
    "to_surface", "velpotincrease"};

// The switches, for which the sweep also demands that a non-finite value acts like 0. A name has
// an effect here only if kScalarNames holds it too.
const std::set<std::string> kFlags = {"caller", "stay_in_box", "mixture", "EHSS", "Twave", "to_surface"};

// The value of scalar input `name`, read back through the parameter-file text.
double scalar_value(const ParameterRecord& r, const std::string& name) {
  // Going through the text gives a lookup by name without a second table of record members. A name
  // the text lacks makes at() throw, so a misspelt entry ends the test instead of passing
  // unnoticed.
  const nlohmann::json doc = nlohmann::json::parse(format_parameters(r));
  const nlohmann::json& v = doc.at(name);
  return v.is_number() ? v.get<double>() : kNaN;  // the only strings are non-finite values
}

// Used for case names and messages only. Non-finite values are spelt out here so that only finite
// ones reach format_number.
std::string value_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  return format_number(v);
}

// Everything a case must satisfy whatever its outcome.
void expect_sound(const std::string& what, const std::vector<std::string>& inputs, const CaseResult& r) {
  // The inputs list matters only for input_error. A run that ended at its budget passes here, and
  // the calling test decides whether that was allowed.
  switch (r.outcome) {
    case Outcome::ran:
      // The expected vector takes its size from the actual one, so a run with no copies, such as
      // threadc = 0, passes with two empty vectors.
      EXPECT_EQ(r.copy_finished, std::vector<std::uint8_t>(r.copy_finished.size(), 1)) << what;
      // A NaN count fails the first comparison, and a fractional one such as 2.5 fails the second
      // because trunc gives 2.
      for (double c : r.counts) EXPECT_TRUE(c >= 0 && c == std::trunc(c)) << what << ": collision count " << c;
      break;
    case Outcome::input_error: {
      // The message names the input at fault (one of those the case changed).
      bool named = false;
      // The quotes are part of the search, so that 'm' is not found inside 'mg' or 'm_w'. With an
      // empty list named stays false, so a case that changes no suspect input fails on any input
      // error.
      for (const std::string& input : inputs) named = named || r.message.find("'" + input + "'") != std::string::npos;
      EXPECT_TRUE(named) << what << ": " << r.message;
      break;
    }
    case Outcome::other_error:
      EXPECT_THAT(r.message, ::testing::StartsWith("Quorvant: ")) << what;
      // The prefix takes 10 characters, so more than 10 must follow it: an error that carries
      // hardly any text is not a clear one.
      EXPECT_GT(r.message.size(), 20u) << what;
      break;
    case Outcome::budget:
      break;
  }
}

struct Row {
  std::string what;
  CaseResult result;
};

// The table of outcomes, in the test's output and in a file of the build tree.
void print_table(const std::string& title, const std::vector<Row>& rows) {
  // The title is part of the file name, which keeps the tables of the two tests apart. A later run
  // of the same test replaces its file.
  std::ofstream file(std::string(QUORVANT_BINARY_DIR) + "/adversarial_" + title + ".txt");
  // The casts give both list elements the one type std::ostream*, without which the list would not
  // compile.
  for (std::ostream* out : {static_cast<std::ostream*>(&std::cout), static_cast<std::ostream*>(&file)}) {
    *out << title << ":\n";
    for (const Row& row : rows) {
      *out << "  " << row.what << ": " << outcome_text(row.result.outcome);
      if (!row.result.message.empty()) *out << " [" << row.result.identifier << "] " << row.result.message;
      *out << " (" << row.result.polls << " polls)\n";
    }
  }
}

// Demands the same outcome, the same bits and the same printed lines. The ASSERT leaves only this
// helper, so after a mismatch of outcomes the caller goes on with its next case.
void expect_same_results(const std::string& what, const CaseResult& got, const CaseResult& want) {
  ASSERT_EQ(got.outcome, want.outcome) << what << ": " << got.message;
  for (std::size_t i = 0; i < want.bits.size(); ++i)
    EXPECT_EQ(got.bits[i], want.bits[i]) << what << ": " << kResultNames[i];
  // Both sides were sorted in run_case, so the order in which the threads printed does not matter.
  EXPECT_EQ(got.lines, want.lines) << what;
}

// Changes one scalar input at a time, from each base, to 0, to a negative value and to the three
// non-finite values. Every run must be sound and end within its budget. Two stronger rules apply
// on top: an input the mode does not read changes nothing, and a switch at NaN or an infinity
// gives what it gives at 0.
TEST(Adversarial, NonFiniteZeroAndNegativeScalarsOneAtATime) {
  std::vector<Row> rows;
  for (const Base& base : bases()) {
    OwnedParameters reference = small_base(base.example);
    const CaseResult base_result = run_case(reference);
    // The base run is the yardstick for the comparisons below, so the test stops here if it
    // failed.
    ASSERT_EQ(base_result.outcome, Outcome::ran) << base.name << ": " << base_result.message;
    // A base that already gave NaN could hide an unread input that spoils the drift.
    for (double v : base_result.drift) ASSERT_TRUE(std::isfinite(v)) << base.name;
    rows.push_back({std::string(base.name) + " base", base_result});

    for (const std::string& name : kScalarNames) {
      const double original = scalar_value(reference.record, name);
      // 3 gives -3, while -3 stays -3 and is then skipped below as the base's own value. For an
      // original of 0 plain negation would give -0.0, which equals 0 and tests nothing new, hence
      // -1.
      const double negative = original == 0 ? -1 : -std::fabs(original);
      // Filled either from the base run, when the switch is already 0 there, or from the run with
      // v = 0. Either way it is set before the comparison after the loop.
      CaseResult flag_off;  // the flag at 0
      std::vector<std::pair<double, CaseResult>> non_finite;
      for (double v : {0.0, negative, kNaN, kInf, -kInf}) {
        // Setting the original value would only repeat the base run. If the original is NaN this
        // test is false for every v, so nothing is skipped.
        if (v == original) {
          if (v == 0) flag_off = base_result;
          continue;
        }
        // A new record each time: the previous run wrote to the in-out arrays, and its changed
        // scalar must not carry over.
        OwnedParameters owned = small_base(base.example);
        set_scalar_input(owned, name, v);
        const std::string what = std::string(base.name) + ", " + name + " = " + value_text(v);
        const CaseResult r = run_case(owned);
        expect_sound(what, {name}, r);
        EXPECT_NE(r.outcome, Outcome::budget) << what << ": endless run";
        // The outcome must match too, so an unread input may not be rejected either, whatever its
        // value.
        if (base.unread.count(name) != 0) expect_same_results(what + " (input not read)", r, base_result);
        if (v == 0) flag_off = r;
        if (!std::isfinite(v)) non_finite.emplace_back(v, r);
        rows.push_back({what, r});
      }
      // A switch is on only when it equals 1: NaN and infinities act as 0.
      if (kFlags.count(name) != 0)
        for (const auto& [v, r] : non_finite)
          expect_same_results(std::string(base.name) + ", " + name + " = " + value_text(v) + " against 0", r, flag_off);
    }
  }
  // Reached only if no ASSERT in this body failed; a base that does not run ends the test without
  // a table.
  print_table("scalars", rows);
}

// The atom table of a record as rows x columns values.
MatrixValue atom_table(const ParameterRecord& r) {
  // A copy in column-major order, which atom_column changes and writes back.
  const ArrayView& a = r.DATA_atomsr;
  return MatrixValue{a.rows, a.cols, std::vector<double>(a.data, a.data + a.numel())};
}

using Change = std::function<void(OwnedParameters&)>;

// One row of the second test. The change is applied to a fresh small_base of the named example,
// and an input error is accepted only if it names one of the inputs listed. The last two members
// have defaults, so most rows stop after the change.
struct SpecialCase {
  const char* base;  // example name
  const char* what;
  std::vector<std::string> inputs;  // the inputs changed
  Change change;
  std::int64_t budget = kPollBudget;
  bool long_by_design = false;  // may end through the poll budget
};

// The lambda keeps the pointer and not the text, so name must outlive it; the callers pass string
// literals.
Change scalar(const char* name, double v) {
  return [=](OwnedParameters& o) { set_scalar_input(o, name, v); };
}

// Sets every element of few or m to v. The length comes from few at the moment the change is
// applied, so m keeps one mass per molecule.
Change gas_row(const char* name, double v) {
  return [=](OwnedParameters& o) {
    const std::int64_t n = o.record.few.numel();
    set_matrix_input(o, name, MatrixValue{1, n, std::vector<double>(static_cast<std::size_t>(n), v)});
  };
}

// m(1): the mass of gas molecule 1 in sphere mode and of the second species.
Change first_mass(double v) {
  // The other masses keep their values. The vector must not be empty, as element 0 is written
  // without a check.
  return [=](OwnedParameters& o) {
    const ArrayView& m = o.record.m;
    std::vector<double> values(m.data, m.data + m.numel());
    values[0] = v;
    set_matrix_input(o, "m", MatrixValue{1, m.numel(), values});
  };
}

// column counts from 1, but value receives the atom's index from 0. With 4 atoms, column 5 of the
// atom with i = 2 is element 2 + 4 * 4 = 18.
Change atom_column(std::int64_t column, std::function<double(std::int64_t)> value) {
  return [=](OwnedParameters& o) {
    MatrixValue a = atom_table(o.record);
    for (std::int64_t i = 0; i < a.rows; ++i) a.data[static_cast<std::size_t>(i + (column - 1) * a.rows)] = value(i);
    set_matrix_input(o, "DATA_atomsr", a);
  };
}

// Raises the copy count together with the arrays that hold one row or element per copy; threadc
// alone would be refused once it exceeds their rows. Both arrays start at zero.
Change copies(double threadc, std::int64_t rows) {
  return [=](OwnedParameters& o) {
    set_scalar_input(o, "threadc", threadc);
    set_matrix_input(o, "Particlevpar", MatrixValue{rows, 3, std::vector<double>(static_cast<std::size_t>(3 * rows))});
    set_matrix_input(o, "collisionguest", MatrixValue{rows, 1, std::vector<double>(static_cast<std::size_t>(rows))});
  };
}

// Applies a first, then b, so b wins where they set the same input. Nest it to combine three
// changes.
Change both(Change a, Change b) {
  return [=](OwnedParameters& o) {
    a(o);
    b(o);
  };
}

// On Linux, mode 1 lets the kernel grant any allocation whatever memory exists, so the huge
// request of the last case would not be refused up front. Where the file cannot be read the answer
// is false and that case is run.
bool always_overcommits() {
  std::ifstream in("/proc/sys/vm/overcommit_memory");
  int mode = 0;
  return (in >> mode) && mode == 1;
}

// Runs whole-array and extreme changes that the scalar sweep cannot reach. No particular outcome
// is demanded of a row: it may run or be refused, provided that expect_sound holds and the budget
// is not used up unexpectedly.
TEST(Adversarial, StructurallyHostileInputs) {
  const Change wave = [](OwnedParameters& o) {
    set_scalar_input(o, "Twave", 1);
    // Column-major, so row 1 is 1e5, Inf and row 2 is NaN, -1e5. The 2 time and 2 space samples
    // set below match this table; larger counts would be refused before any bad sample was used.
    set_matrix_input(o, "Efieldmatrix", MatrixValue{2, 2, {1e5, kNaN, kInf, -1e5}});
    set_scalar_input(o, "totaltime", 2);
    set_scalar_input(o, "totalspace", 2);
    set_scalar_input(o, "frequency", 1e8);
    set_scalar_input(o, "wavelength", 1e-8);
  };
  const std::vector<SpecialCase> cases = {
      {"default",
       "sphere mode with an empty atom table",
       {"DATA_atomsr"},
       [](OwnedParameters& o) {
         // The 5 columns stay although there are no rows, because a table without a charge column
         // is refused for its shape.
         set_matrix_input(o, "DATA_atomsr", MatrixValue{0, 5, {}});
       }},
      {"default",
       "sphere mode, neutral ion (charges +1 and -1)",
       {"DATA_atomsr"},
       [](OwnedParameters& o) {
         // Two atoms, column by column: x = 0 and 1, y = z = 0, radii 3 and charges +1 and -1. The
         // total charge is 0, so anything divided by it is not finite.
         set_matrix_input(o, "DATA_atomsr", MatrixValue{2, 5, {0, 1, 0, 0, 0, 0, 3, 3, 1, -1}});
       }},
      {"hard_sphere",
       "hard-sphere atoms, neutral ion",
       {"DATA_atomsr"},
       atom_column(5, [](std::int64_t i) { return i % 2 == 0 ? 0.5 : -0.5; })},
      {"trajectory",
       "trajectory, neutral ion and no induced-dipole charges",
       {"DATA_atomsr", "charge_value"},
       both(atom_column(5, [](std::int64_t i) { return i % 2 == 0 ? 0.5 : -0.5; }),
            [](OwnedParameters& o) {
              set_matrix_input(o, "charge_value", MatrixValue{1, 1, {0}});
            })},
      {"hard_sphere",
       "hard-sphere atoms, a NaN atom coordinate",
       {"DATA_atomsr"},
       atom_column(1, [](std::int64_t i) { return i == 3 ? kNaN : 0.5 * static_cast<double>(i); })},
      {"hard_sphere",
       "hard-sphere atoms, infinite atom radii",
       {"DATA_atomsr"},
       atom_column(4, [](std::int64_t) { return kInf; })},
      {"hard_sphere",
       "hard-sphere atoms, negative atom radii",
       {"DATA_atomsr"},
       atom_column(4, [](std::int64_t) { return -1.0; })},
      {"hard_sphere",
       "hard-sphere atoms, NaN atom radii",
       {"DATA_atomsr"},
       atom_column(4, [](std::int64_t) { return kNaN; })},
      {"hard_sphere",
       "hard-sphere atoms, one radius of -Inf",
       {"DATA_atomsr"},
       atom_column(4, [](std::int64_t i) { return i == 2 ? -kInf : 1.0; })},
      {"trajectory",
       "trajectory, infinite atom radii (not read)",
       {"DATA_atomsr"},
       atom_column(4, [](std::int64_t) { return kInf; })},
      {"trajectory",
       "trajectory, NaN force-field factors",
       {"firstfactor", "secondfactor"},
       both(
           [](OwnedParameters& o) {
             set_matrix_input(o, "firstfactor", MatrixValue{1, 1, {kNaN}});
           },
           [](OwnedParameters& o) {
             set_matrix_input(o, "secondfactor", MatrixValue{1, 1, {kNaN}});
           })},
      {"hard_sphere",
       "hard-sphere atoms, NaN inverse inertia",
       {"I_minvc"},
       [](OwnedParameters& o) {
         set_matrix_input(o, "I_minvc", MatrixValue{3, 3, std::vector<double>(9, kNaN)});
       }},
      {"trajectory",
       "trajectory, infinite inertia",
       {"I_m"},
       [](OwnedParameters& o) {
         set_matrix_input(o, "I_m", MatrixValue{3, 3, std::vector<double>(9, kInf)});
       }},
      {"default",
       "sphere mode, NaN centre of mass",
       {"center_of_mass"},
       [](OwnedParameters& o) {
         set_matrix_input(o, "center_of_mass", MatrixValue{1, 3, {kNaN, 0, 0}});
       }},
      {"default", "sphere mode, zero gas masses m", {"m"}, gas_row("m", 0)},
      {"default", "sphere mode, negative gas masses m", {"m"}, gas_row("m", -4.65e-26)},
      {"default", "sphere mode, NaN gas masses m", {"m"}, gas_row("m", kNaN)},
      {"default", "zero radius factors few", {"few"}, gas_row("few", 0)},
      {"default", "negative radius factors few", {"few"}, gas_row("few", -1)},
      {"hard_sphere", "NaN radius factors few", {"few"}, gas_row("few", kNaN)},
      {"default",
       "a single gas molecule",
       {"few", "m"},
       both(
           [](OwnedParameters& o) {
             // few and m shrink together. With a single mass and 20 molecules, or the reverse, the
             // row would no longer test a gas of one molecule.
             set_matrix_input(o, "few", MatrixValue{1, 1, {1}});
           },
           [](OwnedParameters& o) {
             set_matrix_input(o, "m", MatrixValue{1, 1, {4.65e-26}});
           })},
      {"trajectory",
       "trajectory, mixture with every molecule of a negative-mass species 2",
       {"mixture", "ninteger", "m"},
       both(both(scalar("mixture", 1), scalar("ninteger", 20)), gas_row("m", -6.6e-27))},
      // The box holds no mass (10 mg + 10 m(1) = 0): about 10^6 polls.
      {"trajectory",
       "trajectory, mixture with half the molecules of a negative-mass species 2",
       {"mixture", "ninteger", "m"},
       both(both(scalar("mixture", 1), scalar("ninteger", 10)), first_mass(-6.6e-27)),
       10 * kPollBudget},
      {"hard_sphere",
       "hard-sphere atoms, mixture with half the molecules of a negative-mass species 2",
       {"mixture", "ninteger", "m"},
       both(both(scalar("mixture", 1), scalar("ninteger", 10)), first_mass(-6.6e-27))},
      {"default",
       "sphere mode, mixture with half the molecules of a negative-mass species 2",
       {"mixture", "ninteger", "m"},
       both(both(scalar("mixture", 1), scalar("ninteger", 10)), first_mass(-4.6e-26))},
      {"hard_sphere",
       "hard-sphere atoms, mixture with half the molecules of species 2",
       {"mixture", "ninteger"},
       both(scalar("mixture", 1), scalar("ninteger", 10))},
      {"default", "travelling wave with NaN and infinite samples", {"Efieldmatrix"}, wave},
      {"trajectory", "trajectory, travelling wave with NaN and infinite samples", {"Efieldmatrix"}, wave},
      {"default", "threadc 256 with 2 rows of Particlevpar", {"Particlevpar"}, scalar("threadc", 256)},
      {"default", "threadc 1e9 with 2 rows of Particlevpar", {"Particlevpar"}, scalar("threadc", 1e9)},
      {"default", "threadc 1e300", {"Particlevpar", "threadc"}, scalar("threadc", 1e300)},
      {"default",
       "256 copies of one step on 2 threads",
       {},
       both(copies(256, 256), scalar("ttotal", 1)),
       256 * kPollBudget / 20},
      {"default",
       "a long run: one copy of 10^6 steps",
       {},
       both(copies(1, 1), scalar("ttotal", 1e6)),
       kPollBudget,
       true},
      {"trajectory",
       "trajectory, no time budget per molecule (t_finalb = Inf)",
       {"t_finalb"},
       scalar("t_finalb", kInf),
       kPollBudget,
       true},
      {"trajectory", "trajectory, joining capacity of 10^9 molecules", {"multmax"}, scalar("multmax", 1e9)},
      {"default", "step of 10^-20 s", {"timestep"}, scalar("timestep", 1e-20)},
      {"default", "step of one millisecond", {"timestep"}, scalar("timestep", 1e-3), kPollBudget, true},
      {"default", "gas diameter larger than the box", {"dia"}, scalar("dia", 1e-6)},
      {"default", "ion much faster than the gas (velguess 1e7 m/s)", {"velguess"}, scalar("velguess", 1e7)},
      {"default", "density of 10^-30 kg/m^3 (a box of kilometres)", {"density"}, scalar("density", 1e-30)},
  };
  std::vector<Row> rows;
  for (const SpecialCase& c : cases) {
    OwnedParameters owned = small_base(c.base);
    c.change(owned);
    const CaseResult r = run_case(owned, c.budget);
    expect_sound(c.what, c.inputs, r);
    // A long row may end either way: reaching the budget is accepted but not demanded, since a
    // faster path to the end is no error.
    if (!c.long_by_design) {
      EXPECT_NE(r.outcome, Outcome::budget) << c.what << ": endless run";
    }
    rows.push_back({c.what, r});
  }
  // A step history beyond any memory: a clear error before anything runs.
  if (!always_overcommits()) {
    // 10^12 steps of 2 copies with 3 components make 6 * 10^12 doubles, about 48 TB for one
    // history.
    OwnedParameters owned = small_base("default");
    set_scalar_input(owned, "ttotal", 1e12);
    const CaseResult r = run_case(owned);
    // The step count itself is admissible, so the failure is reported as a host error and not as a
    // bad input.
    EXPECT_EQ(r.outcome, Outcome::other_error);
    EXPECT_THAT(r.message, HasSubstr("fix(ttotal)"));
    // Not even the dipole lines may appear, which shows that the histories are allocated before
    // anything is printed.
    EXPECT_TRUE(r.lines.empty());
    rows.push_back({"ttotal 1e12 (history of 6e12 values)", r});
  }
  print_table("special", rows);
}

// A contact sphere wider than the box can never be cleared of gas: the
// re-placement rounds end at their bound with an error naming the inputs.
TEST(Adversarial, ContactSphereWiderThanTheBoxEndsAtTheClearingBound) {
  // Each mode is tried, and with a ConsoleHost, which has no poll budget: the run has to end
  // through its own bound, and a missing bound would show as a test that hangs.
  for (const char* example : {"default", "hard_sphere", "trajectory"}) {
    OwnedParameters owned = small_base(example);
    set_scalar_input(owned, "practdist", 1000);  // 1000 A against a box edge of about 65 A
    // With one copy there is one finished flag, which the last check expects to be 0.
    set_scalar_input(owned, "threadc", 1);
    set_scalar_input(owned, "ttotal", 300);
    ConsoleHost host(nullptr, true);
    ResultArrays results;
    try {
      Quorvant(owned.record, host, results);
      ADD_FAILURE() << example << ": no error";
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), "quorvant:contactNotCleared") << example;
      EXPECT_THAT(error.what(), HasSubstr("practdist")) << example;
      EXPECT_THAT(error.what(), HasSubstr("enldom")) << example;
    }
    EXPECT_EQ(results.copy_finished, (std::vector<std::uint8_t>{0})) << example;
  }
}

}  // namespace
}  // namespace quorvant
