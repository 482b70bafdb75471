/*
 * Checks the JSON text forms of parameters and results by sending values out through the format
 * and write functions and comparing what comes back, bit for bit where that matters. Several
 * reading tests parse the text of the default example into a json document, change a few entries
 * and hand the dump to parse_parameters, so a rejection can be traced to the entry that changed.
 * Rejected input has to surface as a HostError whose message names the input, the field or the
 * file. The tests share no mutable state, and those that write files each work in a scratch
 * directory of their own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "quorvant/result_file.hpp"
#include "support/example_inputs.hpp"

namespace quorvant {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// NaN compares unequal even to itself, so expectations on it go through std::isnan, bit patterns
// or the printed text, not EXPECT_EQ on doubles.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The process id and the test's own name keep parallel runs apart. Leftovers are deleted first
// because the result file test lists the whole directory and expects a single entry. The caller
// removes the directory at its end; a failed ASSERT returns before that and leaves the files
// behind.
std::filesystem::path scratch_dir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("quorvant_parameter_file_test_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Bit patterns, so that NaN, -0.0 and the last bits all count.
std::vector<std::uint64_t> bits(const ArrayView& v) {
  std::vector<std::uint64_t> out(static_cast<std::size_t>(v.numel()));
  // The guard keeps memcpy away from the data pointer of an empty array, which may be null; memcpy
  // does not allow a null pointer even for zero bytes.
  if (!out.empty()) std::memcpy(out.data(), v.data, out.size() * sizeof(double));
  return out;
}

// Covers just the names the round trip test loops over. A name without a branch gives an empty
// view on both sides, which would compare equal and prove nothing, so extend this together with
// that list. The result points into the record's storage and must not outlive it.
ArrayView view_of(const ParameterRecord& r, const std::string& name) {
  if (name == "Efieldmatrix") return r.Efieldmatrix;
  if (name == "few") return r.few;
  if (name == "firstfactor") return r.firstfactor;
  if (name == "x_x") return r.x_x;
  if (name == "collisionguest") return r.collisionguest.view();
  if (name == "Particlevpar") return r.Particlevpar.view();
  return ArrayView{};
}

// Goes through a real file, with values that a shorter decimal form, a plain == or a lost extent
// would let slip.
TEST(ParameterFile, RoundTripKeepsEveryBitAndEveryShape) {
  OwnedParameters original = testing::default_example();
  // Ten values for a 2x5 matrix: fractions that need all 17 digits, the signed zero, the
  // non-finite values, the smallest subnormal (5e-324) and the largest finite double.
  const std::vector<double> awkward = {0.1, 1.0 / 3, -0.0, kNaN, kInf, -kInf, 5e-324, DBL_MAX, -1e-300, 123456789.125};
  set_matrix_input(original, "Efieldmatrix", MatrixValue{2, 5, awkward});
  set_matrix_input(original, "few", MatrixValue{1, 3, {1.0 / 7, 2, 3}});
  set_matrix_input(original, "firstfactor", MatrixValue{3, 1, {-2.5e-80, 0.7, 1e22}});
  // Two kinds of empty: 0x3 has no rows and 4x0 has rows without values. Nested lists cannot
  // express the 3 of the first, so the extents have to be carried separately.
  set_matrix_input(original, "x_x", MatrixValue{0, 3, {}});
  set_matrix_input(original, "collisionguest", MatrixValue{4, 0, {}});
  // The next double after 1 is 1 + 2^-52, about 1.0000000000000002; text with 15 digits would read
  // back as exactly 1.
  set_scalar_input(original, "seed", std::nextafter(1.0, 2.0));
  set_scalar_input(original, "vgas", kNaN);

  const auto dir = scratch_dir("roundtrip");
  const std::string path = (dir / "PARAMS.json").string();
  write_parameter_file(path, original.record, "round trip");
  const OwnedParameters back = read_parameter_file(path);

  EXPECT_EQ(back.description, "round trip");
  for (const char* name : {"Efieldmatrix", "few", "firstfactor", "x_x", "collisionguest", "Particlevpar"}) {
    const ArrayView a = view_of(original.record, name), b = view_of(back.record, name);
    EXPECT_EQ(b.rows, a.rows) << name;
    EXPECT_EQ(b.cols, a.cols) << name;
    // Comparing doubles here would fail on NaN, which differs from itself, and would accept 0.0 in
    // place of -0.0.
    EXPECT_EQ(bits(b), bits(a)) << name;
  }
  EXPECT_EQ(back.record.seed, std::nextafter(1.0, 2.0));
  EXPECT_TRUE(std::isnan(back.record.vgas));
  // Writing again gives the same text: every one of the 53 inputs survived.
  EXPECT_EQ(format_parameters(back.record, "round trip"), format_parameters(original.record, "round trip"));
  std::filesystem::remove_all(dir);
}

TEST(ParameterFile, TextFormOfRowsColumnsEmptiesAndNonFiniteValues) {
  // Seventeen significant digits are enough to give back any double exactly. JSON has no literals
  // for NaN and the infinities, hence the quoted forms below.
  EXPECT_EQ(format_number(0.1), "0.10000000000000001");
  EXPECT_EQ(format_number(-0.0), "-0.0");
  EXPECT_EQ(format_number(kNaN), "\"NaN\"");
  EXPECT_EQ(format_number(-kInf), "\"-Inf\"");

  json doc = json::parse(format_parameters(testing::default_example().record));
  // The outer list holds rows, so this is 2x3 with 1, 2, Inf as its first row.
  doc["Efieldmatrix"] = json::parse(R"([[1, 2, "Inf"], [4, "NaN", 6]])");
  doc["few"] = json::parse("[[1, 1, 1]]");
  doc["firstfactor"] = json::parse("[[1], [2]]");
  doc["x_x"] = json::parse(R"({"size": [0, 3]})");
  // A scalar may also be written as a 1x1 matrix.
  doc["seed"] = json::parse("[[42]]");
  doc["description"] = "ignored";
  const OwnedParameters p = parse_parameters(doc.dump(), "inline");
  const ParameterRecord& r = p.record;
  // The shape is asserted, not just expected, because the element reads below rely on it.
  ASSERT_EQ(r.Efieldmatrix.rows, 2);
  ASSERT_EQ(r.Efieldmatrix.cols, 3);
  EXPECT_EQ(r.Efieldmatrix.at(1, 2), 2);
  EXPECT_EQ(r.Efieldmatrix.at(2, 1), 4);
  EXPECT_TRUE(std::isinf(r.Efieldmatrix.at(1, 3)));
  EXPECT_TRUE(std::isnan(r.Efieldmatrix.at(2, 2)));
  // Both at and element count from 1. Stored by columns the matrix is 1, 4, 2, NaN, Inf, 6, so the
  // second element is 4; row order would give 2.
  EXPECT_EQ(r.Efieldmatrix.element(2), 4);  // column-major storage
  EXPECT_EQ(r.few.rows, 1);
  EXPECT_EQ(r.few.cols, 3);
  EXPECT_EQ(r.firstfactor.rows, 2);
  EXPECT_EQ(r.firstfactor.cols, 1);
  EXPECT_EQ(r.x_x.rows, 0);
  EXPECT_EQ(r.x_x.cols, 3);
  EXPECT_EQ(r.seed, 42);
}

// One way to spoil a good document: what labels the case in failures, mutate makes the change, and
// named is text the error message must contain.
struct BadFileCase {
  const char* what;
  std::function<void(json&)> mutate;
  const char* named;
};

TEST(ParameterFile, BadInputsAreRejectedNamingTheInputAndTheFile) {
  // The lambda copies the two pointers, not the text, and parses the value only when the case
  // runs. Strings passed through c_str() must therefore stay alive until the loop below is done,
  // which is why tall_wave and wide_few are named locals.
  auto set = [](const char* name, const char* value) { return [=](json& d) { d[name] = json::parse(value); }; };
  // Joins copies of a row into a JSON list: repeat("[1]", 3) gives [[1],[1],[1]], a 3x1 matrix.
  auto repeat = [](const char* row, int rows) {
    std::string s = "[";
    for (int i = 0; i < rows; ++i) {
      if (i > 0) s += ',';
      s += row;
    }
    s += ']';
    return s;
  };
  // 101 rows is one more than the 100 the input table allows for Efieldmatrix.
  const std::string tall_wave = repeat("[1]", 101);
  // One row: the repeated elements inside a second pair of brackets.
  const std::string wide_few = repeat(repeat("1", 10001).c_str(), 1);
  // Sizes past a limit exceed it by one where that is practical, so a check that is off by one
  // shows up. The last case differs from an accepted scheme name only in its capital letter.
  const BadFileCase cases[] = {
      {"missing input", [](json& d) { d.erase("seed"); }, "'seed'"},
      {"unknown input", [](json& d) { d["sead"] = 1; }, "'sead'"},
      {"rows of unequal length", set("Efieldmatrix", "[[1, 2], [3]]"), "'Efieldmatrix'"},
      {"logical value", set("T", "true"), "'T'"},
      {"null value", set("mg", "[[null]]"), "'mg'"},
      {"complex as an object", set("seed", R"({"re": 1, "im": 2})"), "'seed'"},
      {"complex as a string", set("E_0", R"("1+2i")"), "'E_0'"},
      {"complex as a pair", set("dia", "[[[3.6e-10, 1]]]"), "'dia'"},
      {"scalar with two values", set("threadc", "[[1, 2]]"), "'threadc'"},
      {"flat list instead of rows", set("center_of_mass", "[0, 0, 0]"), "'center_of_mass'"},
      {"empty list", set("x_x", "[]"), "'x_x'"},
      {"size form that is not empty", set("x_x", R"({"size": [1, 3]})"), "'x_x'"},
      {"inertia 2x3", set("I_m", "[[1, 0, 0], [0, 1, 0]]"), "'I_m'"},
      {"centre as a column", set("center_of_mass", "[[0], [0], [0]]"), "'center_of_mass'"},
      {"atom table with 8 columns", set("DATA_atomsr", "[[0, 0, 0, 1, 1, 0, 0, 0]]"), "'DATA_atomsr'"},
      {"x_x with 2 columns", set("x_x", "[[1, 2]]"), "'x_x'"},
      {"few as a column", set("few", "[[1], [1]]"), "'few'"},
      {"few with 10001 molecules", set("few", wide_few.c_str()), "'few'"},
      {"per-atom vector as a row", set("firstfactor", "[[1, 2]]"), "'firstfactor'"},
      {"Particlevpar with 4 columns", set("Particlevpar", "[[0, 0, 0, 0]]"), "'Particlevpar'"},
      {"wave table with 101 rows", set("Efieldmatrix", tall_wave.c_str()), "'Efieldmatrix'"},
      {"description not a string", set("description", "3"), "description"},
      {"rotation not a string", set("rotation", "1"), "\"rotation\""},
      {"rotation naming no scheme", set("rotation", R"("Conserving")"), "\"rotation\" must be \"written\""},
  };
  const json base = json::parse(format_parameters(testing::default_example().record));
  for (const BadFileCase& c : cases) {
    // A fresh copy for each case, so that a document carries one defect and the error can only
    // come from that.
    json doc = base;
    c.mutate(doc);
    try {
      parse_parameters(doc.dump(), "bad.json");
      // Reached only when parse_parameters did not throw. An exception of another type is not
      // caught below and fails the test as well.
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), kBadInputIdentifier) << c.what;
      EXPECT_THAT(error.what(), HasSubstr(c.named)) << c.what;
      EXPECT_THAT(error.what(), HasSubstr("bad.json")) << c.what;
    }
  }
}

// "rotation" reads back as the scheme it names, is written after the
// description only when set, and leaves the inputs as they are.
TEST(ParameterFile, RotationFieldRoundTripsBesideTheDescription) {
  const OwnedParameters plain = testing::default_example();
  EXPECT_FALSE(plain.rotation.has_value()) << "a file without it names no scheme";
  for (const char* name : {"written", "conserving", "frozen"}) {
    SCOPED_TRACE(name);
    OwnedParameters owned = copy_parameters(plain.record, "a study");
    owned.rotation = rotation_scheme_from_name(name);
    const std::string text = format_parameters(owned);
    // One substring pins the order, the adjacency and the indentation of both fields.
    EXPECT_THAT(text, HasSubstr("  \"description\": \"a study\",\n  \"rotation\": \"" + std::string(name) + "\",\n"));
    const OwnedParameters back = parse_parameters(text, "study.json");
    EXPECT_EQ(back.rotation, owned.rotation);
    EXPECT_EQ(back.description, "a study");
    // Formatting the bare record leaves out the description and the scheme, so this compares the
    // inputs alone.
    EXPECT_EQ(format_parameters(back.record), format_parameters(plain.record));
  }
  OwnedParameters unset = copy_parameters(plain.record, "a study");
  EXPECT_EQ(format_parameters(unset), format_parameters(plain.record, "a study"));
}

// The module's host bounds the copies; a parameter file does not, and sizes
// the two in-place results when they are left out.
TEST(ParameterFile, CopiesAreUnboundedAndOmittedInPlaceResultsAreSized) {
  const json base = json::parse(format_parameters(testing::default_example().record));
  json tall = base;
  // 300 is above the 256 rows that the input table allows for Particlevpar.
  tall["threadc"] = 300;
  tall["Particlevpar"] = json::array();
  for (int i = 0; i < 300; ++i) tall["Particlevpar"].push_back({0, 0, 0});
  // One row of 300 zeros, so here the long extent is the columns.
  tall["collisionguest"] = json::array({json(std::vector<double>(300, 0.0))});
  const OwnedParameters given = parse_parameters(tall.dump(), "tall.json");
  EXPECT_EQ(given.record.Particlevpar.rows, 300);
  EXPECT_EQ(given.record.collisionguest.cols, 300);

  // The row count follows threadc with its fraction dropped, and a negative value gives no rows:
  // 7.9 makes 7 and -3 makes 0.
  const struct {
    double threadc;
    std::int64_t rows;
  } cases[] = {{1000, 1000}, {7.9, 7}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    json omitted = base;
    omitted["threadc"] = c.threadc;
    omitted.erase("Particlevpar");
    omitted.erase("collisionguest");
    const OwnedParameters sized = parse_parameters(omitted.dump(), "omitted.json");
    EXPECT_EQ(sized.record.Particlevpar.rows, c.rows) << c.threadc;
    EXPECT_EQ(sized.record.Particlevpar.cols, 3) << c.threadc;
    EXPECT_EQ(sized.record.collisionguest.rows, c.rows) << c.threadc;
    EXPECT_EQ(sized.record.collisionguest.cols, 1) << c.threadc;
    // Three columns per row, so 1000 rows mean 3000 zeros to check; with no rows the loop does not
    // run.
    for (std::int64_t i = 0; i < 3 * c.rows; ++i) EXPECT_EQ(sized.record.Particlevpar.data[i], 0.0);
  }

  json wide = base;
  wide["Particlevpar"] = json::array({{0, 0, 0, 0}});
  try {
    parse_parameters(wide.dump(), "wide.json");
    ADD_FAILURE() << "4 columns accepted";
  } catch (const HostError& error) {
    // The row limit is worded as N because files do not bound it, while the limit of 3 columns
    // still holds.
    EXPECT_THAT(error.what(), HasSubstr("'Particlevpar' must be Nx<=3 (it is 1x4)"));
  }
}

TEST(ParameterFile, UnreadableInvalidAndDuplicatedFilesNameTheFile) {
  const std::string text = format_parameters(testing::default_example().record);
  std::string duplicated = text;
  // The second ttotal is spliced into the text because a json object holds a key once and could
  // not carry the duplicate. The 6 is the length of "seed" with its quotes.
  duplicated.replace(duplicated.find("\"seed\""), 6, "\"ttotal\": 3,\n  \"seed\"");
  const struct {
    const char* what;
    std::function<void()> call;
    const char* named;
  } cases[] = {
      {"no such file", [] { read_parameter_file("/nonexistent/dir/PARAMS.json"); }, "/nonexistent/dir/PARAMS.json"},
      {"not JSON", [] { parse_parameters("{\"caller\": 1,", "broken.json"); }, "broken.json"},
      {"not an object", [] { parse_parameters("[1, 2]", "list.json"); }, "list.json"},
      {"a name given twice", [&] { parse_parameters(duplicated, "twice.json"); }, "'ttotal'"},
      {"a number beyond double", [] { parse_parameters("{\"caller\": 1e400}", "huge.json"); }, "huge.json"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const HostError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.named)) << c.what;
    }
  }
}

TEST(ParameterFile, ResultFileHoldsConsoleLinesAndAllResultsColumnMajor) {
  // Declared before the result arrays built on it, so it is destroyed after them.
  ConsoleHost host(nullptr, true);
  OwnedParameters owned = testing::default_example();
  // Stored by columns: 0.1 and NaN, then 3 and 4, then -Inf and 1/3. The data indices checked
  // further down count along this order from 0.
  set_matrix_input(owned, "Particlevpar", MatrixValue{2, 3, {0.1, kNaN, 3, 4, -kInf, 1.0 / 3}});
  set_matrix_input(owned, "collisionguest", MatrixValue{1, 2, {7, 8}});
  ResultArrays results;
  results.vel_track = HostArray(host, {3, 2, 1});
  results.pos_track = HostArray(host, {3, 2, 1});
  // A result with no elements, whose three extents must still appear in the file.
  results.omega_track = HostArray(host, {3, 0, 1});
  results.step_time = HostArray(host, {2, 1});
  results.carry_time = HostArray(host, {1, 1});
  for (std::size_t i = 0; i < 6; ++i) results.vel_track.data()[i] = 1e-7 * static_cast<double>(i) + 0.1;
  results.step_time.data()[1] = kInf;
  results.carry_time.data()[0] = -2.5e-11;
  // Only the line break is dropped on writing; the blank before it in the first line has to
  // survive.
  const std::vector<std::string> lines = {"first line \n", "second\n"};

  const auto dir = scratch_dir("results");
  const std::string path = (dir / "OUT.json").string();
  write_result_file(path, owned.record, results, lines);

  // Only the file itself: the temporary was renamed.
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir)) entries.push_back(e.path().filename().string());
  EXPECT_EQ(entries, std::vector<std::string>{"OUT.json"});

  std::ifstream in(path);
  const json doc = json::parse(in);
  EXPECT_EQ(doc["console"], json::parse(R"(["first line ", "second"])"));
  std::vector<std::string> names;
  for (const auto& [name, value] : doc["results"].items()) names.push_back(name);
  // nlohmann sorts object keys; the text keeps output order, checked below.
  EXPECT_EQ(names.size(), 7u);
  const std::string text = format_results(owned.record, results, lines);
  std::size_t last = 0;
  for (const char* name : kResultNames) {
    // The key is searched with its colon and opening size field, so a name occurring elsewhere in
    // the text is not taken for the result.
    std::string key = "\"";
    key += name;
    key += "\": {\"size\"";
    const std::size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << name;
    // Each key must start after the previous one, which proves the order of kResultNames.
    EXPECT_GT(at, last) << name << " out of order";
    last = at;
  }
  // Undoes the quoting of non-finite values. An unknown string becomes 999.0, which equals none of
  // the expected numbers and so fails the check.
  auto number = [](const json& v) {
    if (v.is_string()) return v == "NaN" ? kNaN : v == "Inf" ? kInf : v == "-Inf" ? -kInf : 999.0;
    return v.get<double>();
  };
  const json& pv = doc["results"]["Particlevpar"];
  EXPECT_EQ(pv["size"], json::parse("[2, 3]"));
  EXPECT_EQ(number(pv["data"][0]), 0.1);
  EXPECT_TRUE(std::isnan(number(pv["data"][1])));
  EXPECT_EQ(number(pv["data"][4]), -kInf);
  EXPECT_EQ(number(pv["data"][5]), 1.0 / 3);
  EXPECT_EQ(doc["results"]["collisionguest"]["data"], json::parse("[7, 8]"));
  const json& vt = doc["results"]["vel_track"];
  EXPECT_EQ(vt["size"], json::parse("[3, 2, 1]"));
  // Exact equality is intended: the decimal text must read back as the same double.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(number(vt["data"][i]), results.vel_track.data()[i]) << i;
  EXPECT_EQ(doc["results"]["omega_track"]["size"], json::parse("[3, 0, 1]"));
  EXPECT_TRUE(doc["results"]["omega_track"]["data"].empty());
  EXPECT_EQ(number(doc["results"]["step_time"]["data"][1]), kInf);
  EXPECT_EQ(number(doc["results"]["carry_time"]["data"][0]), -2.5e-11);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvant
