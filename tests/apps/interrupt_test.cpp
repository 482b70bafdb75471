// Runs that end early lose nothing: a signal sent to a running program, or
// an error in one copy, still leaves the results of the copies that had
// finished in the result file, marked as an incomplete run.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <matio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

const std::string kProgram = std::string(QUORVANT_BINARY_DIR) + "/bin/quorvant";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double number_of(const json& v) {
  if (v.is_number()) return v.get<double>();
  return v == "NaN" ? std::nan("") : (v == "Inf" ? HUGE_VAL : -HUGE_VAL);
}

// The copies whose progress line (" k  collisions  vx vy vz ") is in the text.
std::set<int> copies_with_progress_lines(const std::string& text) {
  const std::regex line(R"(^ *(\d+) +\d+  -?[0-9.]+ -?[0-9.]+ -?[0-9.]+ $)");
  std::set<int> copies;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line)) copies.insert(std::stoi(m[1]));
  }
  return copies;
}

class EarlyEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quorvant_early_end_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The default example with 4 copies of `steps` steps and the given changes.
  std::string params_file(double steps, const std::function<void(json&)>& change = nullptr) {
    std::ifstream in(std::string(QUORVANT_SOURCE_DIR) + "/examples/default.json");
    json doc = json::parse(in);
    doc["ttotal"] = steps;
    if (change) change(doc);
    const fs::path path = dir_ / "params.json";
    std::ofstream(path) << doc.dump(1);
    return path.string();
  }

  struct Ended {
    int exit_code = -1;
    std::string out, err;
  };

  // Starts the program on 2 threads; once stdout holds the first progress
  // line (a copy has finished), sends `signal_number` (0: none).
  Ended run(const std::string& params, const fs::path& output, int signal_number) {
    int pipe_fds[2];
    EXPECT_EQ(::pipe(pipe_fds), 0);
    const fs::path err = dir_ / "stderr";
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(pipe_fds[1], 1);
      const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(err_fd, 2);
      ::close(pipe_fds[0]);
      ::execl(kProgram.c_str(), kProgram.c_str(), "run", params.c_str(), "--threads", "2", "--output", output.c_str(),
              "--summary", "none", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    Ended ended;
    bool signalled = signal_number == 0;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
      ended.out.append(buffer, static_cast<std::size_t>(n));
      if (!signalled && !copies_with_progress_lines(ended.out).empty()) {
        ::kill(pid, signal_number);
        signalled = true;
      }
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    ended.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.err = slurp(err);
    return ended;
  }

  // The result file holds exactly the copies that printed their progress
  // line: theirs with finite drift, every other copy's results NaN.
  void expect_finished_copies_kept(const json& doc, const std::set<int>& printed) {
    std::set<int> listed;
    for (const json& k : doc["finished_copies"]) listed.insert(k.get<int>());
    EXPECT_EQ(listed, printed);
    EXPECT_EQ(doc["complete"], printed.size() == 4);
    const json& results = doc["results"];
    const json& drift = results["Particlevpar"]["data"];  // 4 x 3, column-major
    const std::int64_t S = results["step_time"]["size"][0].get<std::int64_t>();
    ASSERT_TRUE(doc.contains("encounter_track"));
    for (int k = 1; k <= 4; ++k) {
      const bool finished = printed.count(k) != 0;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(std::isfinite(number_of(drift[(k - 1) + 4 * i])), finished) << k;
      EXPECT_EQ(std::isnan(number_of(results["collisionguest"]["data"][k - 1])), !finished) << k;
      const json& steps = results["step_time"]["data"];
      for (std::int64_t j = 0; j < S; ++j)
        EXPECT_EQ(std::isnan(number_of(steps[(k - 1) * S + j])), !finished) << k << " step " << j;
      // The encounter record beside the results: a whole count of every step, NaN for a copy that did not finish.
      const json& encounters = doc["encounter_track"]["data"];
      for (std::int64_t j = 0; j < S; ++j) {
        const double count = number_of(encounters[3 * ((k - 1) * S + j)]);
        EXPECT_EQ(std::isnan(count), !finished) << k << " step " << j;
        if (finished) {
          EXPECT_EQ(count, std::trunc(count)) << k << " step " << j;
        }
      }
    }
  }

  fs::path dir_;
};

TEST_F(EarlyEnd, SignalKeepsTheFinishedCopiesAndExitsWithTheSignalsCode) {
  // Copies 1-2 run on one thread and 3-4 on the other; the signal comes as
  // soon as the first of them has printed its progress line.
  const std::string params = params_file(1500);
  const struct {
    int signal_number;
    int exit_code;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal_number);
    const fs::path out = dir_ / "OUT.json";
    fs::remove(out);
    const Ended ended = run(params, out, c.signal_number);
    EXPECT_EQ(ended.exit_code, c.exit_code) << ended.err;
    const std::set<int> printed = copies_with_progress_lines(ended.out);
    ASSERT_FALSE(printed.empty());
    ASSERT_LT(printed.size(), 4u) << "every copy finished before the signal arrived";
    EXPECT_THAT(ended.err,
                HasSubstr("interrupted: " + std::to_string(printed.size()) +
                          " of 4 copies finished; results of the finished copies written to " + out.string()));
    ASSERT_TRUE(fs::exists(out)) << ended.err;
    expect_finished_copies_kept(json::parse(slurp(out)), printed);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      EXPECT_EQ(entry.path().filename().string().find(".quorvant-tmp-"), std::string::npos)
          << "a temporary file was left: " << entry.path();
    }
  }
}

TEST_F(EarlyEnd, SignalRecordsTheFinishedCopiesInTheMatFile) {
  const fs::path out = dir_ / "OUT.mat";
  const Ended ended = run(params_file(1500), out, SIGINT);
  EXPECT_EQ(ended.exit_code, 130) << ended.err;
  const std::set<int> printed = copies_with_progress_lines(ended.out);
  ASSERT_FALSE(printed.empty());
  ASSERT_LT(printed.size(), 4u);
  mat_t* mat = Mat_Open(out.c_str(), MAT_ACC_RDONLY);
  ASSERT_NE(mat, nullptr) << ended.err;
  matvar_t* complete = Mat_VarRead(mat, "complete");
  matvar_t* finished = Mat_VarRead(mat, "finished_copies");
  ASSERT_NE(complete, nullptr);
  ASSERT_NE(finished, nullptr);
  EXPECT_EQ(static_cast<const double*>(complete->data)[0], 0);
  std::set<int> listed;
  for (std::size_t i = 0; i < finished->nbytes / sizeof(double); ++i)
    listed.insert(static_cast<int>(static_cast<const double*>(finished->data)[i]));
  EXPECT_EQ(listed, printed);
  Mat_VarFree(complete);
  Mat_VarFree(finished);
  Mat_Close(mat);
}

TEST_F(EarlyEnd, ErrorInACopyKeepsTheFinishedCopiesAndExitsWithOne) {
  // 20 gas molecules and a contact distance of 1000 A in a box of about 65 A:
  // copies 1 and 4 cannot clear their contact sphere and end at the bound
  // (copy 2 is then skipped on its thread), while copy 3, whose gas was
  // pushed out of the box at its set-up, finishes.
  const std::string params = params_file(20, [](json& d) {
    d["practdist"] = 1000;
    d["few"] = json::array({std::vector<double>(20, 1.0)});
    d["m"] = json::array({std::vector<double>(20, d["mg"].get<double>())});
  });
  const fs::path out = dir_ / "OUT.json";
  const Ended ended = run(params, out, 0);
  EXPECT_EQ(ended.exit_code, 1);
  EXPECT_THAT(ended.err, HasSubstr("quorvant: Quorvant: the contact distance (practdist * enldom) cannot be cleared"));
  const std::set<int> printed = copies_with_progress_lines(ended.out);
  ASSERT_FALSE(printed.empty()) << "the fixture no longer lets a copy finish";
  ASSERT_LT(printed.size(), 4u) << "the fixture no longer makes a copy fail";
  EXPECT_THAT(ended.err, HasSubstr(std::to_string(printed.size()) +
                                   " of 4 copies finished; results of the finished copies written to " + out.string()));
  expect_finished_copies_kept(json::parse(slurp(out)), printed);
}

TEST_F(EarlyEnd, CompleteRunIsMarkedComplete) {
  const fs::path out = dir_ / "OUT.json";
  const Ended ended = run(params_file(3), out, 0);
  ASSERT_EQ(ended.exit_code, 0) << ended.err;
  const json doc = json::parse(slurp(out));
  EXPECT_EQ(doc["complete"], true);
  EXPECT_EQ(doc["finished_copies"], json::parse("[1, 2, 3, 4]"));
}

}  // namespace
