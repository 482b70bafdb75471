/*
 * Runs the built command-line program as a user would and judges it by its exit code, its printed
 * text and the files it leaves. Most tests derive a parameter file from a shipped example or
 * golden input, pass it through the shell with Cli::run, and read the result file back as JSON.
 * Expected values are either fixed shapes and texts or the results of a second run. The signal
 * test starts the program by fork and execl instead, because it needs the process id to signal.
 * Tests share no files, since the fixture gives each its own directory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_runner.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

const std::string kProgram = std::string(QUORVANT_BINARY_DIR) + "/bin/quorvant";
const std::string kDefaultExample = std::string(QUORVANT_SOURCE_DIR) + "/examples/default.json";

// The -1 stays when the command did not exit normally, so it can't be mistaken for an exit code,
// which lies between 0 and 255.
struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// A file that can't be opened gives an empty string rather than an error, so a missing output
// shows up as a failed text match or a JSON parse error in the caller.
std::string slurp(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep tests that run at the same time, in one or
    // several processes, out of each other's files.
    dir_ = fs::temp_directory_path() / ("quorvant_cli_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a directory left by a run that died before TearDown could carry
    // the same name. Clearing it first keeps stale results from passing the file checks.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome run(const std::string& arguments) {
    // The arguments go to the shell as they stand, so callers put their own single quotes around
    // paths. Only the program and the two redirection targets are quoted here.
    const std::string command = "'" + kProgram + "' " + arguments + " > '" + (dir_ / "stdout").string() + "' 2> '" +
                                (dir_ / "stderr").string() + "'";
    const int status = std::system(command.c_str());
    Outcome o;
    o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.out = slurp(dir_ / "stdout");
    o.err = slurp(dir_ / "stderr");
    return o;
  }

  // The default example with some inputs replaced, written into the test's directory.
  std::string params_file(const std::string& name, const std::function<void(json&)>& change) {
    std::ifstream in(kDefaultExample);
    json doc = json::parse(in);
    change(doc);
    const fs::path path = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program opens the file.
    std::ofstream(path) << doc.dump(1);
    return path.string();
  }

  fs::path dir_;
};

// The pattern must match the whole line, trailing space included. getline has already taken off
// the newline, so patterns don't mention it.
std::vector<std::string> lines_matching(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, re)) found.push_back(line);
  return found;
}

// Each case changes one input of the valid default example, so the refusal can only come from that
// input. Every refusal must also come before the output file is created.
TEST_F(Cli, BadInputExitsWithTwoNamesTheInputAndWritesNoResults) {
  const struct {
    const char* what;
    std::function<void(json&)> change;
    const char* named;
  } cases[] = {
      {"unknown input", [](json& d) { d["temperature"] = 300; }, "temperature"},
      {"more copies than rows of Particlevpar", [](json& d) { d["threadc"] = 5; }, "Particlevpar"},
      {"logical value", [](json& d) { d["seed"] = true; }, "seed"},
  };
  for (const auto& c : cases) {
    const std::string params = params_file("bad.json", c.change);
    const fs::path out = dir_ / "OUT.json";
    const Outcome o = run("run '" + params + "' --output '" + out.string() + "'");
    EXPECT_EQ(o.exit_code, 2) << c.what << "\n" << o.err;
    EXPECT_THAT(o.err, HasSubstr(c.named)) << c.what;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
  // A parameter file that does not exist is treated like bad input: status 2, the file's name in
  // the message and no output.
  const Outcome missing =
      run("run '" + (dir_ / "absent.json").string() + "' --output '" + (dir_ / "o.json").string() + "'");
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_THAT(missing.err, HasSubstr("absent.json"));
  EXPECT_FALSE(fs::exists(dir_ / "o.json"));
}

// With no copies the run still succeeds. Particlevpar keeps the four rows the example supplies,
// while the histories have a last dimension of 0 and therefore no data.
TEST_F(Cli, NoCopiesPrintsTheDipoleLinesAndWritesEmptyHistories) {
  const std::string params = params_file("zero.json", [](json& d) { d["threadc"] = 0; });
  const fs::path out = dir_ / "OUT.json";
  const Outcome o = run("run '" + params + "' --output '" + out.string() + "'");
  ASSERT_EQ(o.exit_code, 0) << o.err;
  // The trailing space belongs to the printed line. The same two strings are compared with the
  // console record in the result file, which holds lines without their newline.
  const std::vector<std::string> dipole = {"Dipole moment value is given by 0.000000 Debyes ",
                                           "Dipole moment vector value is given by 0.000000 0.000000 0.000000 Debyes "};
  EXPECT_EQ(lines_matching(o.out, "Dipole moment .*"), dipole);
  const json doc = json::parse(slurp(out));
  EXPECT_EQ(doc["console"], json(dipole));
  const json& r = doc["results"];
  EXPECT_EQ(r["Particlevpar"]["size"], json::parse("[4, 3]"));
  EXPECT_EQ(r["vel_track"]["size"], json::parse("[3, 1500, 0]"));
  EXPECT_EQ(r["step_time"]["size"], json::parse("[1500, 0]"));
  EXPECT_EQ(r["carry_time"]["size"], json::parse("[1, 0]"));
  EXPECT_TRUE(r["vel_track"]["data"].empty());
}

TEST_F(Cli, DefaultExampleRunsFromTheFileAndBuiltInWithTheSameResults) {
  const fs::path from_file = dir_ / "file.json", built_in = dir_ / "builtin.json";
  const Outcome a = run("run '" + kDefaultExample + "' --output '" + from_file.string() + "'");
  ASSERT_EQ(a.exit_code, 0) << a.err;
  // Without a parameter file the program takes its built-in example. Only this run sets a thread
  // count, so the equality at the end must hold whatever count the first run picked.
  const Outcome b = run("run --threads 2 --output '" + built_in.string() + "'");
  ASSERT_EQ(b.exit_code, 0) << b.err;

  EXPECT_EQ(lines_matching(a.out, "Dipole moment (vector )?value is given by .* Debyes ").size(), 2u);
  // The set-up temperatures have two decimals, and the two alternatives accept 299.99 and 300.00
  // to 300.09. One such line is expected for each of the 4 copies.
  EXPECT_EQ(lines_matching(
                a.out, "Temperature for this  [1-4] guy is 300\\.0[0-9] |Temperature for this  [1-4] guy is 299\\.99 ")
                .size(),
            4u);
  const auto progress =
      lines_matching(a.out, " [1-4] +[0-9]+  -?[0-9]+\\.[0-9]{10} -?[0-9]+\\.[0-9]{10} -?[0-9]+\\.[0-9]{10} ");
  EXPECT_EQ(progress.size(), 4u) << a.out;

  const json doc = json::parse(slurp(from_file));
  const json& r = doc["results"];
  const std::vector<std::pair<const char*, const char*>> shapes = {
      {"Particlevpar", "[4, 3]"},    {"collisionguest", "[4, 1]"},    {"vel_track", "[3, 1500, 4]"},
      {"pos_track", "[3, 1500, 4]"}, {"omega_track", "[3, 1500, 4]"}, {"step_time", "[1500, 4]"},
      {"carry_time", "[1, 4]"}};
  for (const auto& [name, size] : shapes) {
    EXPECT_EQ(r[name]["size"], json::parse(size)) << name;
    // The data is a flat list, so its length must be the product of the dimensions: [3, 1500, 4]
    // needs 18000 numbers.
    std::size_t numel = 1;
    for (const auto& e : json::parse(size)) numel *= e.get<std::size_t>();
    EXPECT_EQ(r[name]["data"].size(), numel) << name;
  }
  // Every copy met the gas: the hard-sphere ion drifts along the field (+x).
  for (std::size_t k = 0; k < 4; ++k) {
    // Arrays are stored column by column, so in the 4 x 3 Particlevpar the entries 0 to 3 are the
    // x components of the four copies, not the first copy's vector.
    EXPECT_GT(r["collisionguest"]["data"][k].get<double>(), 0) << k;
    EXPECT_GT(r["Particlevpar"]["data"][k].get<double>(), 0) << k;
  }
  EXPECT_EQ(json::parse(slurp(built_in))["results"], r) << "built-in example and examples/default.json disagree";
}

// The expected codes follow the shell's convention of 128 plus the signal number: 130 for SIGINT
// (2) and 143 for SIGTERM (15). A million steps keep the run going until the signal arrives.
TEST_F(Cli, SignalsStopTheRunWithTheirExitCodeAndNoResults) {
  const std::string params = params_file("long.json", [](json& d) { d["ttotal"] = 1e6; });
  for (const auto& [signal_number, expected] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    const fs::path out = dir_ / "OUT.json";
    const fs::path console = dir_ / "console.txt";
    // Without this, the SIGTERM case would find the set-up line left by the SIGINT case and could
    // signal before its own run is ready.
    fs::remove(console);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child uses _exit if execl fails, so it never returns into the test framework as a second
    // copy of the test process.
    if (pid == 0) {
      const int lines = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(lines, 1);
      dup2(null, 2);
      execl(kProgram.c_str(), kProgram.c_str(), "run", params.c_str(), "--threads", "2", "--output", out.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The signal comes once a copy has been set up and is flying.
    const bool running =
        quorvant::testing::wait_for_text(console, "Temperature for this", std::chrono::milliseconds(60000));
    // The child is signalled and reaped before the assertion on running. A failed assertion
    // returns from the test at once and would otherwise leave the long run behind.
    kill(pid, signal_number);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(running) << "the run printed no set-up line within a minute";
    // The program has to catch the signal and exit by itself. Being killed by the signal would
    // fail here, even though a shell would report the same number.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), expected);
    EXPECT_FALSE(fs::exists(out));
  }
}

}  // namespace

// A parameter file that names its scheme runs by it; --rotation overrides
// it; each summary says which scheme ran and why.
TEST_F(Cli, ParameterFilesRotationRunsUnlessTheOptionOverridesIt) {
  json study = json::parse(slurp(std::string(QUORVANT_SOURCE_DIR) + "/tests/golden/trajectory.params.json"));
  study["rotation"] = "conserving";
  const fs::path params = dir_ / "study.json";
  std::ofstream(params) << study.dump(1);
  struct Case {
    const char* option;
    const char* scheme;  // in the summary; nullptr: none (written)
    const char* source;
  };
  // The empty option leaves the choice to the file's conserving scheme. The other two show that an
  // option wins over the file, including when it asks for the written scheme.
  for (const Case& c : {Case{"", "conserving", "parameters"}, Case{" --rotation written", nullptr, "option"},
                        Case{" --rotation frozen", "frozen", "option"}}) {
    SCOPED_TRACE(c.option);
    const fs::path out = dir_ / "out.json";
    const Outcome o =
        run("run '" + params.string() + "'" + c.option + " --quiet --summary json --output '" + out.string() + "'");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const json summary = json::parse(o.out);
    const json file = json::parse(slurp(out));
    EXPECT_EQ(summary["rotation_source"], c.source);
    if (c.scheme == nullptr) {
      EXPECT_EQ(summary["rotation_scheme"], "written");  // every molecular summary names its scheme
      EXPECT_FALSE(file.contains("rotation"));
    } else {
      EXPECT_EQ(summary["rotation_scheme"], c.scheme);
      EXPECT_EQ(file["rotation"], c.scheme);
    }
  }
  const Outcome text = run("run '" + params.string() + "' --summary text");
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_THAT(text.out, HasSubstr("rotation scheme                conserving (the parameters' \"rotation\")"));

  // Scheme names are case-sensitive. The same file is rewritten, so the refusal must name
  // study.json as well as the input.
  study["rotation"] = "Conserving";
  std::ofstream(params) << study.dump(1);
  const Outcome bad = run("run '" + params.string() + "' --quiet");
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_THAT(bad.err, HasSubstr("\"rotation\" must be"));
  EXPECT_THAT(bad.err, HasSubstr("study.json"));
}

TEST_F(Cli, RotationOptionPicksTheSchemeAndTheFilesSayWhichRan) {
  const std::string molecular = std::string(QUORVANT_SOURCE_DIR) + "/tests/golden/trajectory.params.json";
  json summaries[2];
  json files[2];
  const char* schemes[2] = {"written", "conserving"};
  for (int i = 0; i < 2; ++i) {
    const fs::path out = dir_ / (std::string(schemes[i]) + ".json");
    // The first run gives no option at all, which makes it a check of the default scheme as well
    // as of the written one.
    const std::string option = i == 0 ? "" : " --rotation conserving";
    const Outcome o =
        run("run '" + molecular + "'" + option + " --quiet --summary json --output '" + out.string() + "'");
    ASSERT_EQ(o.exit_code, 0) << o.err;
    summaries[i] = json::parse(o.out);
    files[i] = json::parse(slurp(out));
  }
  // Either scheme's JSON summary names it and gives the rotational
  // temperature; only a scheme chosen by the file or an option says why.
  EXPECT_EQ(summaries[0]["rotation_scheme"], "written");
  EXPECT_GT(summaries[0]["rotational_temperature"].get<double>(), 0);
  EXPECT_FALSE(summaries[0].contains("rotation_source")) << "the default: as it always was";
  EXPECT_EQ(summaries[1]["rotation_source"], "option");
  EXPECT_EQ(summaries[1]["rotation_scheme"], "conserving");
  EXPECT_GT(summaries[1]["rotational_temperature"].get<double>(), 0);
  EXPECT_GT(summaries[1]["rotational_temperature_error"].get<double>(), 0);
  EXPECT_EQ(files[1]["summary"]["rotation_scheme"], "conserving");
  // The text summary gives the rotational temperature for either scheme.
  const Outcome text = run("run '" + molecular + "' --summary text");
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_THAT(text.out, HasSubstr("rotation scheme                written"));
  EXPECT_THAT(text.out, HasSubstr("rotational temperature T_rot"));
  // Only a scheme other than the written one is named in the result file.
  EXPECT_FALSE(files[0].contains("rotation"));
  EXPECT_EQ(files[1]["rotation"], "conserving");
  // Different angular velocity histories show that the option changed the computation and not just
  // the name in the files.
  EXPECT_NE(files[0]["results"]["omega_track"], files[1]["results"]["omega_track"]);

  // Sphere mode: the option is accepted and the summary says nothing about rotation.
  const Outcome sphere = run("run '" + kDefaultExample + "' --rotation conserving");
  ASSERT_EQ(sphere.exit_code, 0) << sphere.err;
  EXPECT_THAT(sphere.out, HasSubstr("--- summary ---"));
  EXPECT_THAT(sphere.out, ::testing::Not(HasSubstr("rotation")));

  const fs::path never = dir_ / "never.json";
  const Outcome bad = run("run '" + molecular + "' --rotation sideways --output '" + never.string() + "'");
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_THAT(bad.err, HasSubstr("rotation"));
  EXPECT_FALSE(fs::exists(never));
}
