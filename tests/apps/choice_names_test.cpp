// The names of the choices the program reads (ion model, gas, rotation
// scheme), from the table tests/support/choice_names.json that the Python
// module's test reads too: the program accepts exactly the names the table
// accepts, and its help lists the table's names.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_runner.hpp"

namespace {

using nlohmann::json;
using quorvant::testing::ProgramOutcome;
using quorvant::testing::ScratchFolder;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

const std::string kExamples = std::string(QUORVANT_SOURCE_DIR) + "/examples/";

json choice_table() {
  std::ifstream in(std::string(QUORVANT_SOURCE_DIR) + "/tests/support/choice_names.json");
  return json::parse(in);
}

// The command of the table's row with the name given to the option; it
// writes `out` when the name is accepted.
std::vector<std::string> command_for(const json& choice, const std::string& name, const ScratchFolder& dir,
                                     const std::string& out) {
  const std::string option = choice["option"];
  if (choice["command"] == "prepare") {
    return {"prepare", kExamples + "methylammonium.xyz", option, name, "--steps", "10", "--copies", "1", "--output",
            out};
  }
  // A run of one copy of five steps: the names are checked before it starts.
  const std::string params = dir.parameter_file("short.json", [](json& doc) {
    doc["threadc"] = 1.0;
    doc["ttotal"] = 5.0;
  });
  return {"run", params, option, name, "--quiet", "--summary", "none", "--output", out};
}

TEST(ChoiceNames, TheProgramAcceptsTheNamesOfTheSharedTable) {
  const ScratchFolder dir("choice_names");
  const json table = choice_table();
  for (const char* key : {"model", "gas", "rotation"}) {
    const json& choice = table[key];
    for (const json& row : choice["names"]) {
      const std::string name = row[0];
      const bool accepted = row[1];
      const std::string out = (dir / "out.json").string();
      SCOPED_TRACE(std::string(choice["option"]) + " '" + name + "'");
      const ProgramOutcome o = dir.run(command_for(choice, name, dir, out));
      if (accepted) {
        EXPECT_EQ(o.exit_code, 0) << o.err;
        EXPECT_TRUE(fs::exists(out));
      } else {
        EXPECT_EQ(o.exit_code, 2) << o.err;
        EXPECT_THAT(o.err, HasSubstr(std::string(choice["option"]))) << "the refusal names the option";
        EXPECT_THAT(o.err, HasSubstr("'" + name + "'")) << "the refusal names the text given";
        EXPECT_FALSE(fs::exists(out));
      }
      fs::remove(out);
    }
  }
}

// "a, b or c", as help texts and refusals list names.
std::string listed_text(const json& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i].get<std::string>();
  }
  return text;
}

TEST(ChoiceNames, HelpAndRefusalsListTheNamesOfTheSharedTable) {
  const ScratchFolder dir("choice_help");
  const json table = choice_table();
  for (const char* key : {"model", "gas", "rotation"}) {
    const json& choice = table[key];
    SCOPED_TRACE(key);
    const ProgramOutcome help = dir.run({choice["command"], "--help"});
    ASSERT_EQ(help.exit_code, 0);
    EXPECT_THAT(help.out, HasSubstr(listed_text(choice["listed"])));
    const std::string option = choice["option"];
    const ProgramOutcome refused = dir.run(command_for(choice, "nothing-of-the-kind", dir, (dir / "x.json").string()));
    EXPECT_THAT(refused.err, HasSubstr(listed_text(choice["listed"])));
  }
}

}  // namespace
