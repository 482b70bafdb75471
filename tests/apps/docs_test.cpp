// The reader examples of docs/result_files.md run on real result files and
// print what the files hold.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/program_runner.hpp"

namespace quorvant::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// The first fenced block of the given language in the document.
std::string code_block(const std::string& document, const std::string& language) {
  // The newline is part of the search text, so asking for "python" does not match a fence labelled
  // "python3".
  const std::string fence = "```" + language + "\n";
  const std::size_t begin = document.find(fence);
  if (begin == std::string::npos) return "";
  const std::size_t start = begin + fence.size();
  // Stops just before the closing fence and keeps the last newline, which line_count needs to
  // count the final line. Without a closing fence, find gives npos and substr runs to the end of
  // the document.
  return document.substr(start, document.find("```", start) - start);
}

std::size_t line_count(const std::string& code) {
  return static_cast<std::size_t>(std::count(code.begin(), code.end(), '\n'));
}

TEST(Docs, TheResultFileReadersOfTheDocumentationRun) {
  ScratchFolder folder("docs");
  const std::string params = folder.parameter_file("p.json", [](json& d) {
    d["ttotal"] = 40;
    d["threadc"] = 3;
  });
  // Both runs take the same parameters, because the cross section read from results.json is later
  // looked for in what Octave prints.
  ASSERT_EQ(folder.run({"run", params, "--quiet", "--output", (folder / "results.json").string()}).exit_code, 0);
  ASSERT_EQ(folder.run({"run", params, "--quiet", "--output", (folder / "results.mat").string()}).exit_code, 0);
  const json file = json::parse(read_file(folder / "results.json"));
  char omega[40];
  // Six significant digits, compared as text further down, so the Octave reader has to print the
  // number in the same form.
  std::snprintf(omega, sizeof omega, "%.6g", file["summary"]["cross_section"].get<double>());

  const std::string document = read_file(std::string(QUORVANT_SOURCE_DIR) + "/docs/result_files.md");
  const std::string python = code_block(document, "python");
  ASSERT_FALSE(python.empty());
  EXPECT_LE(line_count(python), 5u);
  std::ofstream(folder / "reader.py") << python;
  // Changing into the folder lets the reader open results.json by its bare name, and stderr goes
  // to a file so that a failed assertion can show it.
  const std::string run_python =
      "cd '" + folder.path().string() + "' && python3 reader.py results.json > python.txt 2> python_err.txt";
  ASSERT_EQ(std::system(run_python.c_str()), 0) << read_file(folder / "python_err.txt");
  const std::string printed = read_file(folder / "python.txt");
  EXPECT_THAT(printed, HasSubstr("3 copies of 40 steps"));
  // Python prints the shortest text that reads back as the double.
  const std::size_t list = printed.find("v_x: [");
  ASSERT_NE(list, std::string::npos) << printed;
  // Six is the length of "v_x: [", so stod starts at the first number of the list and stops at the
  // character after it.
  const double first_vx = std::stod(printed.substr(list + 6));
  EXPECT_EQ(first_vx, file["results"]["Particlevpar"]["data"][0].get<double>());
  EXPECT_THAT(printed, HasSubstr("cross section: "));

  const std::string matlab = code_block(document, "matlab");
  ASSERT_FALSE(matlab.empty());
  std::ofstream(folder / "reader.m") << matlab;
  const std::string run_octave =
      "cd '" + folder.path().string() + "' && octave-cli --no-gui --norc reader.m > octave.txt 2> octave_err.txt";
  ASSERT_EQ(std::system(run_octave.c_str()), 0) << read_file(folder / "octave_err.txt");
  EXPECT_THAT(read_file(folder / "octave.txt"), HasSubstr(std::string("3 copies; cross section ") + omega));
}

}  // namespace
}  // namespace quorvant::testing
