// `quorvant sample` on the command line: its record on stdout and in a file,
// and the studies and options it refuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/program_runner.hpp"

namespace quorvant::testing {
namespace {

using ::testing::HasSubstr;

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
  EXPECT_EQ(written["parameters"], study);
  written.erase("parameters");
  EXPECT_EQ(printed, written);
  EXPECT_LE(printed["relative_error"].get<double>(), 0.05);
  EXPECT_EQ(printed["field"], "zero");

  const ProgramOutcome text = folder.run({"sample", study, "--precision", "5%", "--seed", "9", "-q"});
  ASSERT_EQ(text.exit_code, 0);
  EXPECT_THAT(text.out, HasSubstr("cross section from sampled encounters"));
  EXPECT_EQ(text.err, "");
}

TEST(SampleCommand, RefusesOtherModelsAndBadOptionsWithStatusTwo) {
  ScratchFolder folder("sample_refusals");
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
