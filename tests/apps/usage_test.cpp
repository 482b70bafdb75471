// The program's face: help, argument mistakes, the progress display, the
// summary section and the example catalogue.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "support/program_runner.hpp"

namespace quorvant::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;

// googletest makes a fresh fixture for each TEST_F, so each test has its own ScratchFolder object,
// destroyed with the fixture when the test ends.
class Usage : public ::testing::Test {
 protected:
  ScratchFolder folder{"usage"};
};

TEST_F(Usage, HelpDescribesEveryCommandAndOption) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> mentions;
  } cases[] = {
      {{"--help"}, {"run", "plot", "example", "--help", "COMMAND --help"}},
      {{"run", "--help"}, {"PARAMS.json", "--output", "--threads", "--progress", "--quiet", "--summary", ".mat"}},
      {{"plot", "--help"}, {"RESULTS", "--output", "--gnuplot", ".png"}},
      {{"example", "--help"}, {"NAME"}},
  };
  for (const auto& c : cases) {
    const ProgramOutcome o = folder.run(c.arguments);
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    EXPECT_EQ(o.exit_code, 0) << o.err;
    for (const std::string& word : c.mentions) EXPECT_THAT(o.out, HasSubstr(word));
  }
}

// Takes stderr apart from the end: the hint is cut off, and what remains must be a single line
// that starts with the program's name and mentions the mistake. For `run --threads 0` the hint
// reads "Run 'quorvant run --help' for usage."
TEST_F(Usage, MistakesGiveOneLineAndAHintAndExitTwo) {
  const struct {
    std::vector<std::string> arguments;
    const char* named;  // what the message must mention
    const char* hint;
  } cases[] = {
      {{}, "subcommand", "quorvant"},
      {{"frobnicate"}, "frobnicate", "quorvant"},
      {{"--frobnicate"}, "--frobnicate", "quorvant"},
      {{"run", "--frobnicate"}, "--frobnicate", "quorvant run"},
      {{"run", "--threads", "0"}, "--threads", "quorvant run"},
      {{"run", "--threads", "-2"}, "--threads", "quorvant run"},
      {{"run", "--threads", "1025"}, "--threads", "quorvant run"},
      {{"run", "--threads", "two"}, "--threads", "quorvant run"},
      {{"run", "--threads", "1.5"}, "--threads", "quorvant run"},
      {{"run", "--summary", "xml"}, "--summary", "quorvant run"},
      {{"run", "--quiet", "--progress"}, "--progress", "quorvant run"},
      {{"plot", std::string(QUORVANT_SOURCE_DIR) + "/examples/default.json"}, "--output", "quorvant plot"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProgramOutcome o = folder.run(c.arguments);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_EQ(o.out, "");
    const std::string hint = std::string("Run '") + c.hint + " --help' for usage.\n";
    // Stops here if stderr is shorter than the hint: the unsigned subtraction below would wrap
    // round and substr would throw std::out_of_range.
    ASSERT_GE(o.err.size(), hint.size());
    EXPECT_EQ(o.err.substr(o.err.size() - hint.size()), hint);
    const std::string message = o.err.substr(0, o.err.size() - hint.size());
    EXPECT_EQ(message.rfind("quorvant: ", 0), 0u);
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << "one line: " << message;
    EXPECT_THAT(message, HasSubstr(c.named));
  }
}

TEST_F(Usage, AnUnknownCommandListsEveryCommand) {
  const ProgramOutcome o = folder.run({"frobnicate"});
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_THAT(o.err, HasSubstr("unknown command 'frobnicate' (the commands are run, plot, merge, example, prepare, "
                               "sample and ensemble)"));
}

// A short run of two copies on one thread, so the console order is fixed.
std::vector<std::string> short_run(const ScratchFolder& folder, std::int64_t steps) {
  // Calls within one test pass the same step count, so using the name params.json again does not
  // change the settings an earlier argument list refers to.
  const std::string params = folder.parameter_file("params.json", [steps](json& d) {
    d["ttotal"] = steps;
    d["threadc"] = 2;
  });
  return {"run", params, "--threads", "1"};
}

// Two runs with the same settings, one of them with --progress: stdout and the results file must
// be identical, so the display may show on stderr only.
TEST_F(Usage, ProgressOnlyOnATerminalOrWhenAskedAndItChangesNothing) {
  std::vector<std::string> plain = short_run(folder, 100);
  plain.insert(plain.end(), {"--output", (folder / "plain.json").string()});
  std::vector<std::string> asked = short_run(folder, 100);
  asked.insert(asked.end(), {"--progress", "--output", (folder / "asked.json").string()});

  const ProgramOutcome without = folder.run(plain);  // stderr is a file
  ASSERT_EQ(without.exit_code, 0) << without.err;
  EXPECT_EQ(without.err, "");
  const ProgramOutcome with = folder.run(asked);
  ASSERT_EQ(with.exit_code, 0) << with.err;
  // Two copies of 100 steps each make the 200 in the final line.
  EXPECT_THAT(with.err, HasSubstr("progress: 2/2 copies, 200/200 steps (100.0%)"));
  EXPECT_THAT(with.err, Not(HasSubstr("\r")));  // off a terminal: plain lines
  EXPECT_EQ(with.out, without.out);
  EXPECT_EQ(read_file(folder / "asked.json"), read_file(folder / "plain.json"));
}

// A pseudo-terminal stands in for the user's screen: the program writes to the terminal side while
// a thread collects the bytes from the other side.
TEST_F(Usage, ProgressIsRedrawnInPlaceWhenStderrIsATerminal) {
  // O_NOCTTY keeps it from becoming the test process's own controlling terminal. grantpt and
  // unlockpt have to succeed before the terminal side can be opened.
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const int terminal_side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal_side, 0);
  // Drain the terminal while the program runs, so it never blocks on it; the
  // reads end (EIO) once nobody holds the terminal side any more.
  std::string shown;
  // The thread appends to shown by reference, so the string must not be read here until the join.
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
  });
  // About a second of work, so that several redraws fall inside it.
  const ProgramOutcome o = folder.run(short_run(folder, 3000), [terminal_side] { ::dup2(terminal_side, 2); });
  ::close(terminal_side);
  // The test's own handle on the terminal side is closed before the join, since while it is open
  // the reader's last read would wait for ever. The other side is closed only afterwards, because
  // the reader still uses it.
  reader.join();
  ::close(terminal);
  ASSERT_EQ(o.exit_code, 0) << shown;
  EXPECT_THAT(shown, HasSubstr("\rprogress: "));
  EXPECT_THAT(shown, HasSubstr(" copies, "));
  EXPECT_EQ(o.err, "");  // stderr went to the terminal, the file stays empty
}

TEST_F(Usage, SummaryFollowsTheModuleLinesAndQuietSilencesBoth) {
  const ProgramOutcome normal = folder.run(short_run(folder, 50));
  ASSERT_EQ(normal.exit_code, 0) << normal.err;
  const std::size_t header = normal.out.find("--- summary ---\n");
  ASSERT_NE(header, std::string::npos) << normal.out;
  EXPECT_EQ(normal.out.find("Dipole moment"), 0u);  // the module's lines come first, unchanged
  // rfind searches backwards from the header. npos is the largest size_t, so a missing line fails
  // the comparison as well.
  EXPECT_EQ(normal.out.rfind("Temperature for this", header) < header, true);
  EXPECT_THAT(normal.out.substr(header), HasSubstr("mean drift velocity v_x"));
  EXPECT_THAT(normal.out.substr(header), HasSubstr("Td"));
  EXPECT_THAT(normal.out.substr(header), HasSubstr("A^2"));

  std::vector<std::string> quiet = short_run(folder, 50);
  quiet.push_back("--quiet");
  const ProgramOutcome silent = folder.run(quiet);
  EXPECT_EQ(silent.exit_code, 0);
  EXPECT_EQ(silent.out, "");
  EXPECT_EQ(silent.err, "");

  std::vector<std::string> scripted = short_run(folder, 50);
  scripted.insert(scripted.end(), {"--summary", "json"});
  const ProgramOutcome with_json = folder.run(scripted);
  ASSERT_EQ(with_json.exit_code, 0);
  EXPECT_EQ(with_json.out.find("--- summary ---"), std::string::npos);
  // The module's lines, then the summary as the last line.
  const std::size_t last_line = with_json.out.rfind('\n', with_json.out.size() - 2);
  // The search began at size - 2 to step over the final newline. In "a\n{}\n", 5 characters long,
  // it starts at 3 and finds the newline at 1, so the text from 2 on is parsed. With a single
  // line, npos + 1 wraps to 0 and the whole output is taken.
  const json summary = json::parse(with_json.out.substr(last_line + 1));
  EXPECT_EQ(summary["copies"], 2);
  EXPECT_EQ(summary["steps"], 50);
  EXPECT_TRUE(summary["constant_field"].get<bool>());
  EXPECT_GT(summary["reduced_mobility"].get<double>(), 0);
}

TEST_F(Usage, ExamplesListOneLineEachAndPrintTheirFileByteForByte) {
  std::vector<std::string> files;
  // The directory is the reference for the catalogue, so a .json file added there must also appear
  // in the program's list. Other files, such as hydronium.xyz, are passed over.
  for (const auto& entry : fs::directory_iterator(std::string(QUORVANT_SOURCE_DIR) + "/examples")) {
    if (entry.path().extension() == ".json") files.push_back(entry.path().stem().string());
  }
  // With no files found, the loop below would check nothing and still pass.
  ASSERT_FALSE(files.empty());
  const ProgramOutcome list = folder.run({"example"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), static_cast<long>(files.size())) << list.out;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    // The newline put in front lets the first line match like the others, and the space after the
    // name keeps it from matching a longer name that begins the same way.
    EXPECT_TRUE(("\n" + list.out).find("\n" + name + " ") != std::string::npos) << list.out;
    const ProgramOutcome shown = folder.run({"example", name});
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    std::string file = read_file(std::string(QUORVANT_SOURCE_DIR) + "/examples/" + name + ".json");
    // The program's output must end with a newline even where the file does not, so the expected
    // text gets one.
    if (!file.empty() && file.back() != '\n') file += '\n';
    EXPECT_EQ(shown.out, file);
    EXPECT_TRUE(json::parse(file)["description"].is_string()) << "every example says what it models";
  }
  const ProgramOutcome unknown = folder.run({"example", "no_such_example"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_THAT(unknown.err, HasSubstr("no_such_example"));
}

}  // namespace
}  // namespace quorvant::testing
