// Fault injection on the command line's inputs: values that make no sense
// (NaN distances and fields, a negative diameter, options of NaN or 0) and
// hostile structure files. Each is a row; each is refused before anything
// runs, with a message that names the input.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "faults/faults_support.hpp"

namespace quorvant::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// One row of the table. The test applies change to the parameter document, fills the placeholders
// in arguments, runs the program and looks for message as a substring of its error output, so a
// row may give only the part that names the input. A row whose input is an option or a structure
// file leaves change null.
struct NonsenseCase {
  const char* name;
  std::function<void(json&)> change;   // of the default example, written as {changed}
  std::vector<std::string> arguments;  // {changed}, {xyz_file} (below) and the shared inputs
  const char* message;
};
// GoogleTest finds this by its name and argument types and prints the row's name for a failing
// parameter instead of the raw bytes of the struct.
void PrintTo(const NonsenseCase& c, std::ostream* os) { *os << c.name; }

class NonsenseInput : public ::testing::TestWithParam<NonsenseCase> {};

TEST_P(NonsenseInput, IsRefusedNamingTheInput) {
  const NonsenseCase& c = GetParam();
  ScratchFolder folder(std::string("nonsense_") + c.name);
  // This file is written for every row, also for those that never name {changed}. Calling an empty
  // std::function throws, so a null change is swapped for one that edits nothing.
  const std::string changed = folder.parameter_file(
      "changed.json", c.change ? c.change : [](json&) {});
  // A structure whose element field carries an escape sequence and a NUL.
  const std::string xyz = (folder / "hostile.xyz").string();
  std::ofstream(xyz) << std::string("1\ncomment\nC\x1b[31m\0X 0 0 0\n", 25);
  // One atom more than a study may hold (made only for the row that reads it).
  const std::string big = (folder / "big.xyz").string();
  if (std::find(c.arguments.begin(), c.arguments.end(), "{big}") != c.arguments.end()) {
    std::ofstream out(big);
    out << 150001 << "\nmany atoms\n";
    // Puts the atoms on a grid with 101 places along x and y, where 10201 is 101 * 101, so that no
    // two share a position. The last, i = 150000, lands at 15 71 14.
    for (int i = 0; i < 150001; ++i) out << "C " << i % 101 << ' ' << (i / 101) % 101 << ' ' << i / 10201 << '\n';
  }
  std::vector<std::string> arguments;
  // FaultInputs fills the shared names and {out} and passes words it does not know through
  // unchanged, which leaves {changed}, {hostile} and {big} for this loop. Each w is a copy, so the
  // row itself stays as written.
  for (std::string w : FaultInputs::get().arguments(c.arguments, folder / "out.json")) {
    if (w == "{changed}") w = changed;
    if (w == "{hostile}") w = xyz;
    if (w == "{big}") w = big;
    arguments.push_back(w);
  }
  const ProgramOutcome o = folder.run(arguments);
  EXPECT_EQ(o.exit_code, 2) << o.err;
  EXPECT_THAT(o.err, HasSubstr(c.message));
  // The hostile row expects the escape spelled out as the text \x1b; the raw byte must not appear
  // in any row's message, since a terminal would act on it.
  EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << "a control byte of the file reached the message";
  EXPECT_FALSE(fs::exists(folder / "out.json"));
}

// JSON has no literal for NaN or infinity, so these rows write them as the strings "NaN" and
// "-Inf". Command-line options take the words nan and inf directly.
const NonsenseCase kNonsenseCases[] = {
    {"practdist_nan",
     [](json& d) { d["practdist"] = "NaN"; },
     {"run", "{changed}", "--output", "{out}"},
     "input 'practdist' (the ion-gas contact distance, A) must be finite and not negative; it is nan"},
    {"practdist_negative",
     [](json& d) { d["practdist"] = -5; },
     {"run", "{changed}", "--output", "{out}"},
     "input 'practdist'"},
    {"field_nan",
     [](json& d) { d["E_0"] = "NaN"; },
     {"run", "{changed}", "--output", "{out}"},
     "input 'E_0' (the constant field, V/m) must be a finite number; it is nan"},
    {"field_infinite", [](json& d) { d["E_0"] = "-Inf"; }, {"run", "{changed}", "--output", "{out}"}, "input 'E_0'"},
    {"diameter_negative",
     [](json& d) { d["dia"] = -3.64e-10; },
     {"run", "{changed}", "--output", "{out}"},
     "input 'dia' (the gas molecule diameter, m) must be finite and not negative"},
    {"diameter_nan", [](json& d) { d["dia"] = "NaN"; }, {"run", "{changed}", "--output", "{out}"}, "input 'dia'"},
    {"run_burn_in_nan",
     nullptr,
     {"run", "--burn-in", "nan", "--output", "{out}"},
     "--burn-in: give a finite number of at least 0 (it is nan)"},
    {"run_burn_in_infinite", nullptr, {"run", "--burn-in", "inf", "--output", "{out}"}, "--burn-in"},
    {"merge_burn_in_nan",
     nullptr,
     {"merge", "{part1}", "{part2}", "--burn-in", "nan", "--output", "{out}"},
     "--burn-in: give a finite number of at least 0 (it is nan)"},
    {"merge_charge_zero",
     nullptr,
     {"merge", "{part1}", "{part2}", "--charge", "0", "--output", "{out}"},
     "--charge: the charge state must be a nonzero integer"},
    {"empty_matrix_overflowing_size",
     [](json& d) {
       // Each dimension is 2^32, so their product is 2^64, which wraps to 0 in 64-bit unsigned
       // arithmetic. An emptiness check that only multiplied the dimensions would take this matrix
       // for an empty one.
       d["I_m"] = json::object({{"size", json::array({4294967296ULL, 4294967296ULL})}});
     },
     {"run", "{changed}", "--output", "{out}"},
     "input 'I_m' {\"size\": [4294967296, 4294967296]} is not empty"},
    {"empty_matrix_size_past_int64",
     [](json& d) {
       // With a dimension of 0 the matrix really is empty, but the other dimension, 2^64 - 1, does
       // not fit a signed 64-bit integer. The refusal must therefore come from the size itself and
       // not from the element count.
       d["I_m"] = json::object({{"size", json::array({0ULL, 18446744073709551615ULL})}});
     },
     {"run", "{changed}", "--output", "{out}"},
     "input 'I_m' {\"size\": [0, 18446744073709551615]} is too large"},
    {"structure_control_bytes",
     nullptr,
     {"prepare", "{hostile}", "--charge", "1", "--output", "{out}"},
     "hostile.xyz:3: unknown element 'C\\x1b[31m\\x00X'"},
    {"structure_past_atom_limit",
     nullptr,
     {"prepare", "{big}", "--charge", "1", "--model", "sphere", "--output", "{out}"},
     "big.xyz: holds 150001 atoms, more than 150000, the most a study may hold"},
};

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores. It also names the scratch folder.
INSTANTIATE_TEST_SUITE_P(CommandLine, NonsenseInput, ::testing::ValuesIn(kNonsenseCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quorvant::testing
