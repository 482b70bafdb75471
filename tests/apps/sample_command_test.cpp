// `quorvant sample` on the command line: its record on stdout and in a file,
// and the studies and options it refuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_runner.hpp"

namespace quorvant::testing {
namespace {

using ::testing::HasSubstr;

// A study made by `prepare` is sampled twice with one seed: first with a JSON summary and an
// output file, then as plain text with -q. The JSON on stdout and in the file must agree, apart
// from the file's extra "parameters" entry.
TEST(SampleCommand, WritesTheSameRecordToStdoutAndTheOutputFile) {
  ScratchFolder folder("sample_command");
  const std::string study = (folder / "h3o.json").string();
  ASSERT_EQ(folder
                .run({"prepare", std::string(QUORVANT_SOURCE_DIR) + "/examples/hydronium.xyz", "--charge", "1",
                      "--output", study})
                .exit_code,
            0);
  const std::string out_file = (folder / "omega.json").string();
  const ProgramOutcome run = folder.run({"sample", study, "--precision", "5%", "--seed", "9", "--summary", "json",
                                         "--output", out_file, "--threads", "2"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_THAT(run.err, HasSubstr("round 1:"));
  const nlohmann::json printed = nlohmann::json::parse(run.out);
  nlohmann::json written = nlohmann::json::parse(read_file(out_file));
  // The file alone names its study, with the path exactly as given on the command line. With that
  // entry erased, whole-object equality also catches a key present on one side only.
  EXPECT_EQ(written["parameters"], study);
  written.erase("parameters");
  EXPECT_EQ(printed, written);
  EXPECT_LE(printed["relative_error"].get<double>(), 0.05);
  EXPECT_EQ(printed["field"], "zero");

  const ProgramOutcome text = folder.run({"sample", study, "--precision", "5%", "--seed", "9", "-q"});
  ASSERT_EQ(text.exit_code, 0);
  EXPECT_THAT(text.out, HasSubstr("cross section from sampled encounters"));
  // -q empties stderr, where the first run wrote its round lines, and leaves the text on stdout.
  EXPECT_EQ(text.err, "");
}

// The study's "rotation" holds unless --rotation says otherwise; frozen is
// the fixed ion of --fixed-orientation, record for record.
TEST(SampleCommand, TakesTheStudysRotationAndFrozenIsTheFixedOrientation) {
  ScratchFolder folder("sample_rotation");
  const std::string prepared = (folder / "h3o.json").string();
  ASSERT_EQ(folder
                .run({"prepare", std::string(QUORVANT_SOURCE_DIR) + "/examples/hydronium.xyz", "--charge", "1",
                      "--output", prepared})
                .exit_code,
            0);
  nlohmann::json doc = nlohmann::json::parse(read_file(prepared));
  // The edit below must be a real change: a study that was already frozen would leave the
  // --rotation override untested.
  ASSERT_EQ(doc["rotation"], "conserving");
  doc["rotation"] = "frozen";
  // The callback replaces the helper's whole document, so frozen.json differs from the prepared
  // study in its rotation alone.
  const std::string frozen = folder.parameter_file("frozen.json", [&](nlohmann::json& d) { d = doc; });
  // Puts the command in front of the arguments and the shared options behind them. Each call has
  // the same seed, precision and thread count, so records can be compared with ==.
  auto sample = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "sample");
    args.insert(args.end(), {"--precision", "10%", "--seed", "5", "--summary", "json", "-q", "--threads", "2"});
    const ProgramOutcome o = folder.run(args);
    // EXPECT_EQ, because ASSERT_EQ returns without a value and cannot be used in a lambda that
    // returns json.
    EXPECT_EQ(o.exit_code, 0) << o.err;
    return nlohmann::json::parse(o.out);
  };
  const nlohmann::json fixed = sample({prepared, "--fixed-orientation"});
  EXPECT_EQ(fixed["ion"], "fixed");
  EXPECT_EQ(sample({frozen}), fixed);
  EXPECT_EQ(sample({prepared, "--rotation", "frozen"}), fixed);
  EXPECT_EQ(sample({frozen, "--rotation", "conserving"})["ion"], "rotating");
}

TEST(SampleCommand, RefusesOtherModelsAndBadOptionsWithStatusTwo) {
  ScratchFolder folder("sample_refusals");
  // The empty callback keeps the helper's document as it is; the first case expects its input
  // 'caller' to be refused.
  const std::string sphere = folder.parameter_file("sphere.json", [](nlohmann::json&) {});
  const std::string examples = std::string(QUORVANT_SOURCE_DIR) + "/examples/";
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"sample", sphere}, "input 'caller'"},
      {{"sample", examples + "hard_sphere.json"}, "input 'EHSS'"},
      {{"sample", examples + "trajectory.json", "--precision", "2"}, "--precision 2"},
      {{"sample", examples + "trajectory.json", "--steps", "sideways"}, "--steps"},
      {{"sample", (folder / "missing.json").string()}, "missing.json"},
  };
  for (const Case& c : cases) {
    const ProgramOutcome outcome = folder.run(c.arguments);
    EXPECT_EQ(outcome.exit_code, 2) << c.message << ": " << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr(c.message));
  }
}

}  // namespace
}  // namespace quorvant::testing
