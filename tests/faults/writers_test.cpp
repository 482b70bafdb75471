// Fault injection on the writers: a full disk under every file the program
// writes, standard output that cannot be written, and signals while it
// writes. Each case is a row; a failed write must leave the old file (or no
// file) and no temporary, and end with a message and a non-zero status.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "faults/faults_support.hpp"
#include "io/result_reader.hpp"

namespace quorvant::testing {
namespace {

using ::testing::HasSubstr;

constexpr const char* kOldContent = "the old file\n";

// Whether path holds a whole file of its kind (the test's own reading).
bool is_whole(const fs::path& path) {
  const std::string extension = path.extension().string();
  try {
    if (extension == ".mat") {
      read_result_file(path.string());
      return true;
    }
    if (extension == ".json") return !nlohmann::json::parse(read_file(path), nullptr, false).is_discarded();
    if (extension == ".png") {
      const std::string bytes = read_file(path);
      return bytes.size() > 20 && bytes.compare(0, 4, "\x89PNG") == 0 &&
             bytes.compare(bytes.size() - 8, 4, "IEND") == 0;
    }
  } catch (const std::exception&) {
    return false;
  }
  return false;
}

// ---------------------------------------------------------------------------
// A full disk under every writer.

struct FullDiskCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* output;
  long long free_bytes;
  bool fits;  // the product fits in the space: the write must succeed
};
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, KeepsTheOldFileOrWritesAWholeOne) {
  const FullDiskCase& c = GetParam();
  ScratchFolder folder(std::string("disk_") + c.name);
  const fs::path out = folder / c.output;
  { std::ofstream(out) << kOldContent; }
  Fault fault;
  fault.free_bytes = c.free_bytes;
  const ProgramOutcome o = run_with_fault(folder, FaultInputs::get().arguments(c.arguments, out), fault);
  EXPECT_TRUE(temporaries_in(folder.path()).empty()) << o.err;
  if (c.fits) {
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_TRUE(is_whole(out)) << o.err;
    return;
  }
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_THAT(o.err, HasSubstr(out.string()));
  EXPECT_EQ(read_file(out), kOldContent) << "the old file was replaced";
}

const FullDiskCase kFullDiskCases[] = {
    {"run_json", {"run", "--quiet", "--output", "{out}"}, "r.json", 4096, false},
    {"run_json_empty", {"run", "--quiet", "--output", "{out}"}, "r.json", 0, false},
    {"run_mat", {"run", "--quiet", "--output", "{out}"}, "r.mat", 61440, false},
    {"run_mat_header_only", {"run", "--quiet", "--output", "{out}"}, "r.mat", 128, false},
    {"run_mat_last_bytes", {"run", "--quiet", "--output", "{out}"}, "r.mat", 630000, false},
    {"run_mat_room", {"run", "--quiet", "--output", "{out}"}, "r.mat", 1LL << 30, true},
    {"run_part", {"run", "--copies", "1:2", "--quiet", "--output", "{out}"}, "p.json", 4096, false},
    {"merge_json", {"merge", "{part1}", "{part2}", "--quiet", "--output", "{out}"}, "m.json", 4096, false},
    {"merge_mat", {"merge", "{part1}", "{part2}", "--quiet", "--output", "{out}"}, "m.mat", 61440, false},
    {"merge_mat_room", {"merge", "{part1}", "{part2}", "--quiet", "--output", "{out}"}, "m.mat", 1LL << 30, true},
    {"prepare", {"prepare", "{xyz}", "--charge", "1", "--output", "{out}"}, "p.json", 4096, false},
    {"sample",
     {"sample", "{study}", "--precision", "20%", "--seed", "1", "--summary", "none", "--output", "{out}"},
     "s.json",
     100,
     false},
    {"plot", {"plot", "{result}", "--output", "{out}"}, "f.png", 2000, false},
    {"plot_room", {"plot", "{result}", "--output", "{out}"}, "f.png", 1LL << 30, true},
};

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk, ::testing::ValuesIn(kFullDiskCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// Standard output that cannot be written, for every command that prints its
// product there.

struct StdoutCase {
  const char* name;
  std::vector<std::string> arguments;
};
void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.name; }

class FullStdout : public ::testing::TestWithParam<StdoutCase> {};

TEST_P(FullStdout, EndsWithAMessageAndAFailure) {
  ScratchFolder folder(std::string("stdout_") + GetParam().name);
  Fault fault;
  fault.stdout_full = true;
  const ProgramOutcome o =
      run_with_fault(folder, FaultInputs::get().arguments(GetParam().arguments, folder / "out.json"), fault);
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_THAT(o.err, HasSubstr("quorvant: cannot write to standard output ("));
}

const StdoutCase kStdoutCases[] = {
    {"example", {"example", "default"}},
    {"example_list", {"example"}},
    {"prepare", {"prepare", "{xyz}", "--charge", "1"}},
    {"run", {"run"}},
    {"run_summary_json", {"run", "--summary", "json"}},
    {"run_quiet_summary_json", {"run", "--quiet", "--summary", "json"}},
    {"run_part", {"run", "--copies", "1:2", "--output", "{out}"}},
    {"merge", {"merge", "{part1}", "{part2}", "--output", "{out}"}},
    {"sample", {"sample", "{study}", "--precision", "20%", "--seed", "1", "--summary", "json"}},
};

INSTANTIATE_TEST_SUITE_P(Commands, FullStdout, ::testing::ValuesIn(kStdoutCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// Signals at many points of a write: the old file, no file or a whole one,
// and after a signal that can be caught, no temporary file.

struct SignalCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* output;
  int signal_number;
  int repeat;  // the signal is sent this many times, 20 ms apart
};
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalDuringWrite : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringWrite, LeavesTheOldFileOrAWholeOne) {
  const SignalCase& c = GetParam();
  ScratchFolder folder(std::string("signal_") + c.name);
  const fs::path out = folder / c.output;
  // Delays spread over the program's life: before, during and after its write.
  for (int delay_ms : {0, 5, 15, 30, 60, 100, 150, 250, 400, 700}) {
    SCOPED_TRACE("signal after " + std::to_string(delay_ms) + " ms");
    { std::ofstream(out) << kOldContent; }
    const std::vector<std::string> arguments = FaultInputs::get().arguments(c.arguments, out);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::vector<char*> argv;
      std::string program = kProgram;
      argv.push_back(program.data());
      std::vector<std::string> copies = arguments;
      for (std::string& a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    for (int k = 0; k < c.repeat; ++k) {
      ::kill(pid, c.signal_number);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool old_kept = fs::exists(out) && read_file(out) == kOldContent;
    EXPECT_TRUE(old_kept || !fs::exists(out) || is_whole(out)) << "a partial file was left";
    if (c.signal_number != SIGKILL) {
      EXPECT_TRUE(temporaries_in(folder.path()).empty()) << "a temporary file was left";
    }
    // A stale temporary of a killed write is removed by the next one.
    for (const std::string& stale : temporaries_in(folder.path())) fs::remove(folder / stale);
  }
}

const SignalCase kSignalCases[] = {
    {"run_kill", {"run", "--quiet", "--output", "{out}"}, "r.json", SIGKILL, 1},
    {"run_mat_kill", {"run", "--quiet", "--output", "{out}"}, "r.mat", SIGKILL, 1},
    {"run_int_twice", {"run", "--quiet", "--output", "{out}"}, "r.json", SIGINT, 2},
    {"run_term_twice", {"run", "--quiet", "--output", "{out}"}, "r.mat", SIGTERM, 2},
    {"run_hangup", {"run", "--quiet", "--output", "{out}"}, "r.json", SIGHUP, 1},
    {"merge_kill", {"merge", "{part1}", "{part2}", "--quiet", "--output", "{out}"}, "m.json", SIGKILL, 1},
    {"merge_int", {"merge", "{part1}", "{part2}", "--quiet", "--output", "{out}"}, "m.json", SIGINT, 1},
    {"merge_mat_term", {"merge", "{part1}", "{part2}", "--quiet", "--output", "{out}"}, "m.mat", SIGTERM, 1},
    {"plot_int", {"plot", "{result}", "--output", "{out}"}, "f.png", SIGINT, 1},
    {"plot_kill", {"plot", "{result}", "--output", "{out}"}, "f.png", SIGKILL, 1},
};

INSTANTIATE_TEST_SUITE_P(Writes, SignalDuringWrite, ::testing::ValuesIn(kSignalCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// Stale temporaries of an output: one left by a process that is gone is
// removed by the next write of the same file, which says so; one of a
// running process, of another file or another host is kept.

// The number of a process that has ended.
long ended_process() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return static_cast<long>(pid);
}

std::string this_host() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  std::string text(name);
  for (char& ch : text) {
    if (ch == '/' || ch == '-') ch = '_';
  }
  return text;
}

struct StaleCase {
  const char* name;
  std::string temporary;  // {pid} for an ended process, {live} for this one
  bool removed;
};
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class StaleTemporary : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleTemporary, IsRemovedOnlyWhenItsProcessIsGone) {
  const StaleCase& c = GetParam();
  ScratchFolder folder(std::string("stale_") + c.name);
  std::string name = c.temporary;
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"{pid}", std::to_string(ended_process())},
                                   {"{live}", std::to_string(static_cast<long>(::getpid()))},
                                   {"{host}", this_host()}}) {
    for (std::size_t at; (at = name.find(key)) != std::string::npos;) name.replace(at, key.size(), value);
  }
  { std::ofstream(folder / name) << "left over"; }
  const ProgramOutcome o = folder.run({"run", "--quiet", "--output", (folder / "r.json").string()});
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(fs::exists(folder / name), !c.removed);
  if (c.removed) {
    EXPECT_THAT(o.err, HasSubstr("removed '" + (folder / name).string() + "', a temporary file of"));
  } else {
    EXPECT_THAT(o.err, ::testing::Not(HasSubstr("removed")));
  }
}

const StaleCase kStaleCases[] = {
    {"ended_process", "r.json.quorvant-tmp-{host}-{pid}", true},
    {"running_process", "r.json.quorvant-tmp-{host}-{live}", false},
    {"other_host", "r.json.quorvant-tmp-elsewhere_node-{pid}", false},
    {"other_file", "s.json.quorvant-tmp-{host}-{pid}", false},
    {"not_a_number", "r.json.quorvant-tmp-{host}-12ab", false},
};

INSTANTIATE_TEST_SUITE_P(Outputs, StaleTemporary, ::testing::ValuesIn(kStaleCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quorvant::testing
