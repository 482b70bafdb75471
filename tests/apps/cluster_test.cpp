// Runs on a cluster: a run shared among MPI ranks, a run split into parts
// and merged, and runs that keep fewer step histories, each against the
// plain run of the program on one process.

#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/result_reader.hpp"
#include "support/program_runner.hpp"

namespace quorvant {
namespace {

using json = nlohmann::json;
using ::testing::HasSubstr;
using testing::kProgram;
using testing::read_file;
using testing::ScratchFolder;
namespace fs = std::filesystem;

// The two extra figures serve the memory and the time checks. On Linux the peak resident size
// comes in kilobytes, and seconds counts from a moment the caller chooses.
struct Outcome {
  int exit_code = -1;
  std::string out, err;
  long max_rss_kb = 0;
  double seconds = 0;
};

// Starts argv[0] with its arguments, stdout and stderr to files in folder.
pid_t start(const std::vector<std::string>& argv, const ScratchFolder& folder) {
  // Returns at once with the child's id, so a test can signal the job while it runs. Each id must
  // later go to finish, which reaps the child. Both output files are truncated on every start, so
  // one folder serves one running program at a time.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out_fd = ::open((folder / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = ::open((folder / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    // execv wants pointers to writable characters, which the const argument list can't give. The
    // pointers refer into copies, so that vector must not change once they are taken, and the list
    // has to end with a null pointer.
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (std::string& a : copies) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  return pid;
}

// Blocks until the child has ended. wait4 is used because it returns the resource usage of this
// one child, whereas getrusage would give a figure over all children waited for so far.
Outcome finish(pid_t pid, const ScratchFolder& folder, std::chrono::steady_clock::time_point since) {
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Outcome o;
  // The time runs from since, not from the start of the program. The interrupt tests pass the
  // moment of the signal and so measure only how long the job takes to end.
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  // A child killed by a signal gives -1 here, never 128 plus the signal number. A test that
  // expects 130 therefore sees only a process that exited with that status itself.
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.max_rss_kb = usage.ru_maxrss;
  o.out = read_file(folder / "out.txt");
  o.err = read_file(folder / "err.txt");
  return o;
}

Outcome run(const std::vector<std::string>& argv, const ScratchFolder& folder) {
  const auto since = std::chrono::steady_clock::now();
  return finish(start(argv, folder), folder, since);
}

// The program's full path goes first because execv does no search along PATH.
std::vector<std::string> quorvant(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), kProgram);
  return arguments;
}

#ifdef QUORVANT_MPIEXEC
// Oversubscribing lets the tests ask for up to 8 ranks on a machine with fewer cores. The
// arguments follow the program's path, so they reach the program and not mpirun.
std::vector<std::string> mpirun(int ranks, std::vector<std::string> arguments) {
  std::vector<std::string> argv = {
      QUORVANT_MPIEXEC, "--allow-run-as-root", "--oversubscribe", "-n", std::to_string(ranks), kProgram};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}
#endif

// K copies of S steps of the default example, Particlevpar and
// collisionguest left out (the program sizes them).
std::string study(const ScratchFolder& folder, const std::string& name, int K, double S, double seed = 1) {
  // Particlevpar and collisionguest have one row per copy. The example's four rows would not fit
  // another K, so both are erased here.
  return folder.parameter_file(name, [&](json& d) {
    d["threadc"] = K;
    d["ttotal"] = S;
    d["seed"] = seed;
    d.erase("Particlevpar");
    d.erase("collisionguest");
  });
}

json read_json(const std::string& path) { return json::parse(read_file(path)); }

// Each test starts from a fresh single-threaded run of 7 copies of 60 steps, whose result file is
// the reference that shared, split and merged runs must reproduce.
class ClusterTest : public ::testing::Test {
 protected:
  ClusterTest() : folder_("cluster") {
    params_ = study(folder_, "k7.json", 7, 60);
    plain_ = (folder_ / "plain.json").string();
    const Outcome o = run(quorvant({"run", params_, "--output", plain_, "--quiet", "--threads", "1"}), folder_);
    // A constructor can't use ASSERT, which returns from the function, so a failed reference run
    // is recorded here and the test body still runs.
    EXPECT_EQ(o.exit_code, 0) << o.err;
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  // folder_ has to stay the first member: the constructor writes the parameter file and the
  // reference run into it, and members are destroyed in reverse order.
  ScratchFolder folder_;
  std::string params_, plain_;
};

#ifdef QUORVANT_MPIEXEC
TEST_F(ClusterTest, MpiRunsWriteThePlainRunsFileForAnyNumberOfRanks) {
  // Eight ranks for seven copies leave at least one rank without a copy, which must neither hang
  // the job nor change the file.
  for (int ranks : {1, 2, 3, 8}) {
    const std::string out = path("mpi" + std::to_string(ranks) + ".json");
    const Outcome o = run(mpirun(ranks, {"run", params_, "--output", out, "--threads", "2"}), folder_);
    ASSERT_EQ(o.exit_code, 0) << ranks << " ranks: " << o.err;
    // The files are compared byte for byte, so the order of the copies, the console lines and the
    // number format all have to be independent of the number of ranks.
    EXPECT_EQ(read_file(out), read_file(plain_)) << ranks << " ranks";
    // Rank 0 prints the dipole lines and the summary once, every copy's lines whole.
    const json console = read_json(plain_)["console"];
    for (const json& line : console) {
      // With the newline added, a match has to reach the end of a printed line. Output of two
      // ranks mixed within a line would lower the count to 0, and a line printed by two ranks
      // would raise it to 2.
      const std::string text = line.get<std::string>() + "\n";
      std::size_t count = 0;
      for (std::size_t at = o.out.find(text); at != std::string::npos; at = o.out.find(text, at + 1)) ++count;
      EXPECT_EQ(count, 1u) << ranks << " ranks: " << text;
    }
    std::size_t summaries = 0;
    for (std::size_t at = o.out.find("--- summary ---"); at != std::string::npos;
         at = o.out.find("--- summary ---", at + 1))
      ++summaries;
    EXPECT_EQ(summaries, 1u) << ranks << " ranks";
    EXPECT_EQ(o.err, "") << ranks << " ranks";
  }
}

// Here the reference is not the fixture's run but a single process with the same options. With
// --copies 3 only one copy is left for three ranks, so two of them have nothing to compute.
TEST_F(ClusterTest, MpiRunsOfRangesAndFewerHistoriesWriteTheSameFileAsOneProcess) {
  const std::vector<std::vector<std::string>> options = {
      {"--copies", "2:6", "--tracks-every", "4"}, {"--copies", "3"}, {"--no-tracks"}, {"--tracks-every", "7"}};
  for (const std::vector<std::string>& extra : options) {
    const std::string what = extra[0] + " " + (extra.size() > 1 ? extra[1] : "");
    const std::string one = path("one.json"), shared = path("shared.json");
    std::vector<std::string> args = {"run", params_, "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    // Both argument lists grow from the same base, so the two runs differ only in their output
    // path and in being shared among ranks.
    std::vector<std::string> one_args = args, shared_args = args;
    one_args.insert(one_args.end(), {"--output", one});
    shared_args.insert(shared_args.end(), {"--output", shared});
    ASSERT_EQ(run(quorvant(one_args), folder_).exit_code, 0) << what;
    const Outcome o = run(mpirun(3, shared_args), folder_);
    ASSERT_EQ(o.exit_code, 0) << what << ": " << o.err;
    EXPECT_EQ(read_file(shared), read_file(one)) << what;
  }
}

// The process of rank r of the job started as `job`: its environment names the rank.
std::optional<pid_t> rank_process(pid_t job, int rank) {
  DIR* proc = ::opendir("/proc");
  std::optional<pid_t> found;
  while (dirent* entry = ::readdir(proc)) {
    // Entries of /proc that are not processes, such as "self", convert to 0 and are skipped.
    const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
    if (pid <= 0 || pid == job) continue;
    const std::string status = read_file("/proc/" + std::string(entry->d_name) + "/status");
    // Only direct children of the job are looked at. The newline in the search text keeps job 12
    // from matching a parent id of 123.
    if (status.find("PPid:\t" + std::to_string(job) + "\n") == std::string::npos) continue;
    std::string environ = read_file("/proc/" + std::string(entry->d_name) + "/environ");
    // The entries of environ end in a zero byte. Including it in the search keeps rank 1 from
    // matching the variable of rank 10.
    if (environ.find(std::string("OMPI_COMM_WORLD_RANK=") + std::to_string(rank) + '\0') != std::string::npos) {
      found = pid;
    }
  }
  ::closedir(proc);
  return found;
}

// The live processes whose command line holds `marker`.
int running_with(const std::string& marker) {
  DIR* proc = ::opendir("/proc");
  int count = 0;
  while (dirent* entry = ::readdir(proc)) {
    if (std::atol(entry->d_name) <= 0) continue;
    const std::string base = "/proc/" + std::string(entry->d_name);
    std::string cmdline = read_file(base + "/cmdline");
    // The arguments in cmdline are separated by zero bytes. Turning them into spaces makes the
    // command one readable line, in which a marker could even span several arguments.
    for (char& c : cmdline)
      if (c == '\0') c = ' ';
    const std::string status = read_file(base + "/status");
    // A zombie has already ended and only waits to be reaped, so it doesn't count as left running.
    // Callers pass the path of their parameter file, which appears on the command line of mpirun
    // and of each rank.
    if (cmdline.find(marker) != std::string::npos && status.find("State:\tZ") == std::string::npos) ++count;
  }
  ::closedir(proc);
  return count;
}

// A signal on any one rank ends the whole job, with the rank's message and
// a non-zero status, within seconds; no rank is left waiting. So does a
// signal to every rank at once, as a cancelled Slurm job sends it.
TEST_F(ClusterTest, AnInterruptOnOneRankEndsTheWholeJobWithinSeconds) {
  // Ten million steps keep every copy busy far longer than the test waits, so the job can end only
  // through the signal.
  const std::string endless = study(folder_, "endless.json", 3, 1e7);
  constexpr int kEveryRank = -1;
  // Rank 0 reports without a rank number and the others with theirs. When all ranks are signalled,
  // any of them may report first, so that case asks only for the common word.
  const struct {
    int rank;
    int signal_number;
    const char* message;
  } cases[] = {{1, SIGINT, "quorvant: rank 1: interrupted"},
               {2, SIGTERM, "quorvant: rank 2: interrupted"},
               {0, SIGINT, "quorvant: interrupted"},
               {kEveryRank, SIGTERM, "interrupted"}};
  for (const auto& c : cases) {
    fs::remove(folder_ / "out.txt");  // the last case's lines must not pass for this one's
    const pid_t job = start(mpirun(3, {"run", endless, "--threads", "1"}), folder_);
    // Every rank is flying its copy once all three temperature lines are out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline &&
           read_file(folder_ / "out.txt").find("Temperature for this  3 guy") == std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // All targets are looked up before the first signal goes out. Once one rank is signalled the
    // job starts to come down, and a later lookup might no longer find the others.
    std::vector<pid_t> targets;
    for (int rank = 0; rank < 3; ++rank) {
      if (c.rank != kEveryRank && rank != c.rank) continue;
      const std::optional<pid_t> target = rank_process(job, rank);
      ASSERT_TRUE(target.has_value()) << "rank " << rank << " not found";
      targets.push_back(*target);
    }
    const auto signalled = std::chrono::steady_clock::now();
    for (const pid_t target : targets) ::kill(target, c.signal_number);
    const Outcome o = finish(job, folder_, signalled);
    // mpirun has to pass on the rank's own status: 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(o.exit_code, 128 + c.signal_number) << o.err;
    EXPECT_LT(o.seconds, 10.0);
    EXPECT_THAT(o.err, HasSubstr(c.message));
    EXPECT_EQ(running_with(endless), 0) << "a rank was left running";
  }
}

// A rank that stops answering (SIGSTOP) ends the job once it has said
// nothing for --rank-timeout seconds, naming the rank; no rank is left.
TEST_F(ClusterTest, ARankThatStopsAnsweringEndsTheJobNamingIt) {
  const std::string endless = study(folder_, "silent.json", 3, 1e7);
  for (const int rank : {1, 2}) {
    fs::remove(folder_ / "out.txt");
    // The timeout is cut to 3 seconds so that the silence is noticed within the test. A stopped
    // process can't report anything itself, so the message has to come from another rank.
    const pid_t job = start(mpirun(3, {"run", endless, "--threads", "1", "--rank-timeout", "3"}), folder_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline &&
           read_file(folder_ / "out.txt").find("Temperature for this  3 guy") == std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::optional<pid_t> target = rank_process(job, rank);
    ASSERT_TRUE(target.has_value()) << "rank " << rank << " not found";
    const auto stopped = std::chrono::steady_clock::now();
    ::kill(*target, SIGSTOP);
    const Outcome o = finish(job, folder_, stopped);
    // Nobody asked for this stop, so the job ends with the status of an error, 1, and not with 128
    // plus a signal number.
    EXPECT_EQ(o.exit_code, 1) << o.err;
    // The bound is much wider than the 3 second timeout. It tells a job that ends from one that
    // hangs and does not measure the timeout.
    EXPECT_LT(o.seconds, 60.0);
    EXPECT_THAT(o.err, HasSubstr("quorvant: rank " + std::to_string(rank) + " has not answered for"));
    ::kill(*target, SIGCONT);
    EXPECT_EQ(running_with(endless), 0) << "a rank was left running";
  }
}

// A host error on one rank only (its step histories do not fit its memory
// limit) ends the job with that rank's message and the error's status.
TEST_F(ClusterTest, AnErrorOnOneRankEndsTheWholeJobWithItsMessage) {
  // Each step stores three vectors of 3 and one time, 10 doubles or 80 bytes, so 3e6 steps take
  // 240 MB. That is above the limit of 200 MB set for rank 2 below, even with a single copy.
  const std::string big = study(folder_, "big.json", 3, 3e6);  // 240 MB of histories per copy
  // The first command makes ranks 0 and 1, so the one process added after the colon becomes rank
  // 2, the number the expected message names.
  std::vector<std::string> argv = mpirun(2, {"run", big, "--threads", "1", "--quiet"});
  // Rank 2 runs under a data limit of 200 MB (mpirun's ':' starts more ranks with another command).
  argv.insert(argv.end(),
              {":", "-n", "1", "prlimit", "--data=200000000", kProgram, "run", big, "--threads", "1", "--quiet"});
  const Outcome o = run(argv, folder_);
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_LT(o.seconds, 20.0);
  EXPECT_THAT(o.err, HasSubstr("quorvant: rank 2: Quorvant: not enough memory for the step histories"));
  EXPECT_EQ(running_with(big), 0) << "a rank was left running";
}
#endif

// srun without an MPI plugin (a Slurm whose MpiDefault is none) starts tasks
// that see only Slurm's variables, and a program built without MPI cannot
// share a run at all: every task would run every copy. The program refuses,
// naming the fix, and says so once (from the first task).
TEST_F(ClusterTest, TasksThatWouldEachRunEveryCopyAreRefusedWithTheFix) {
  using Variables = std::vector<std::pair<const char*, const char*>>;
#ifdef QUORVANT_MPIEXEC
  // With MPI built in, the remedy is to start the tasks through an MPI plugin, so the message must
  // quote that srun option. A program without MPI can only say so.
  const char* const fix = "'srun --mpi=pmix'";
#else
  const char* const fix = "built without MPI";
#endif
  // What decides is the size of the job step. Four tasks in a step are refused, while a step of
  // one task runs, and so does a batch script that only has 8 tasks allotted, because there a
  // single process is started. Task 3 fails with the same status as task 0 but prints nothing,
  // which keeps the message from appearing four times.
  const struct {
    const char* what;
    Variables variables;
    int exit_code;
    const char* message;  // on stderr; empty: nothing there
  } cases[] = {
      {"task 0 of a bare srun", {{"SLURM_STEP_NUM_TASKS", "4"}, {"SLURM_PROCID", "0"}}, 2, fix},
      {"task 3 of a bare srun", {{"SLURM_STEP_NUM_TASKS", "4"}, {"SLURM_PROCID", "3"}}, 2, ""},
      {"a step of one task", {{"SLURM_STEP_NUM_TASKS", "1"}, {"SLURM_PROCID", "0"}}, 0, ""},
      {"a batch script of 8 tasks", {{"SLURM_NTASKS", "8"}, {"SLURM_PROCID", "0"}}, 0, ""},
#ifndef QUORVANT_MPIEXEC
      {"mpirun's ranks", {{"OMPI_COMM_WORLD_SIZE", "3"}, {"OMPI_COMM_WORLD_RANK", "0"}}, 2, "built without MPI"},
#endif
  };
  for (const auto& c : cases) {
    const std::string out = path("refused.json");
    // Accepted cases write this file. Left in place, it would make the next refused case look as
    // if it had produced results.
    fs::remove(out);
    const testing::ProgramOutcome o = folder_.run({"run", params_, "--output", out, "--quiet"}, [&] {
      for (const auto& [name, value] : c.variables) ::setenv(name, value, 1);
    });
    EXPECT_EQ(o.exit_code, c.exit_code) << c.what << ": " << o.err;
    // The file must exist exactly when the run was accepted, so both directions are checked at
    // once.
    EXPECT_EQ(fs::exists(out), c.exit_code == 0) << c.what;
    if (std::string(c.message).empty()) {
      EXPECT_EQ(o.err, "") << c.what;
    } else {
      EXPECT_THAT(o.err, HasSubstr(c.message)) << c.what;
      EXPECT_THAT(o.err, HasSubstr("every task would run every copy")) << c.what;
    }
  }
}

// The seven copies are split into 1:3 and 4:7, run with different thread settings, and must merge
// into what one process writes.
TEST_F(ClusterTest, PartsMergeIntoThePlainRunsFileInEitherFormat) {
  const std::string a = path("a.json"), b = path("b.json"), merged = path("merged.json");
  ASSERT_EQ(
      run(quorvant({"run", params_, "--copies", "1:3", "--output", a, "--quiet", "--threads", "3"}), folder_).exit_code,
      0);
  ASSERT_EQ(run(quorvant({"run", params_, "--copies", "4:7", "--output", b, "--quiet"}), folder_).exit_code, 0);
  const json part = read_json(a);
  EXPECT_EQ(part["part"]["first_copy"], 1);
  EXPECT_EQ(part["part"]["last_copy"], 3);
  EXPECT_EQ(part["part"]["copies"], 7);
  EXPECT_EQ(part["finished_copies"], json::parse("[1, 2, 3]"));
  EXPECT_EQ(read_json(b)["finished_copies"], json::parse("[4, 5, 6, 7]"));
  // The parts carry their copies' encounter record, which the merge puts together.
  ASSERT_TRUE(part.contains("encounter_track"));
  // The copies are the last dimension of the record, so a part of copies 1 to 3 has size 3 there
  // and not the 7 of the whole run.
  EXPECT_EQ(part["encounter_track"]["size"][2], 3);

  // The later part is given first: the merge has to order copies by the ranges in the files and
  // not by the order of its arguments.
  const Outcome o = run(quorvant({"merge", b, a, "--output", merged, "--quiet"}), folder_);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_EQ(read_file(merged), read_file(plain_));

  const std::string plain_mat = path("plain.mat"), merged_mat = path("merged.mat");
  ASSERT_EQ(run(quorvant({"run", params_, "--output", plain_mat, "--quiet"}), folder_).exit_code, 0);
  ASSERT_EQ(run(quorvant({"merge", a, b, "--output", merged_mat, "--quiet"}), folder_).exit_code, 0);
  const LoadedResults want = read_result_file(plain_mat), got = read_result_file(merged_mat);
  // Both files lacking the encounter record would pass the comparison below, so its presence is
  // checked first.
  ASSERT_EQ(want.count("encounter_track"), 1u);
  // Equal counts, together with finding each expected name below, mean that the merged file holds
  // the same arrays and no extra ones.
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [name, array] : want) {
    EXPECT_EQ(got.at(name).dims, array.dims) << name;
    EXPECT_EQ(got.at(name).data, array.data) << name;  // NaN-free results: exact equality
  }
}

// A part that stopped early keeps the copies it finished; a run of the rest
// completes the study.
TEST_F(ClusterTest, AStoppedPartAndARunOfItsMissingCopiesMergeIntoThePlainRun) {
  const std::string stopped = path("stopped.json"), rest = path("rest.json"), merged = path("merged.json");
  ASSERT_EQ(run(quorvant({"run", params_, "--copies", "1:4", "--output", stopped, "--quiet"}), folder_).exit_code, 0);
  // As an interrupted part leaves it: copies 3 and 4 unfinished, their
  // results blanked, copy 3's temperature line already printed.
  json doc = read_json(stopped);
  doc["complete"] = false;
  doc["finished_copies"] = json::parse("[1, 2]");
  for (auto& [name, result] : doc["results"].items()) {
    // This array has the copy as its first index, so a copy's values are spread over the columns.
    // Copies 3 and 4 are rows 2 and 3, which for column c = 1 are the entries 6 and 7.
    if (name == "Particlevpar") {  // 4 x 3, column-major
      for (int c = 0; c < 3; ++c) result["data"][4 * c + 2] = result["data"][4 * c + 3] = "NaN";
      continue;
    }
    // The other results have the copy as their last index or hold one value per copy, so each copy
    // is one contiguous block. pos_track has 3 x 60 x 4 = 720 numbers, 180 per copy, and is
    // blanked from entry 360 on. NaN is written as text because JSON has no such number.
    const std::size_t per_copy = result["data"].size() / 4;
    for (std::size_t i = 2 * per_copy; i < result["data"].size(); ++i) result["data"][i] = "NaN";
  }
  // Line i of the console belongs to the copy in line_copies[i], so both lists are filtered
  // together and stay the same length. Copy 4 loses all its lines. Copy 3 loses those that begin
  // with a space and keeps its temperature line.
  json console = json::array(), copies = json::array();
  for (std::size_t i = 0; i < doc["console"].size(); ++i) {
    if (doc["part"]["line_copies"][i].get<double>() == 4) continue;
    if (doc["part"]["line_copies"][i].get<double>() == 3 && doc["console"][i].get<std::string>()[0] == ' ') continue;
    console.push_back(doc["console"][i]);
    copies.push_back(doc["part"]["line_copies"][i]);
  }
  doc["console"] = console;
  doc["part"]["line_copies"] = copies;
  // Made by editing a whole part, whose results digest no longer holds: it
  // is left out, as parts written before the digest have none.
  doc["part"].erase("results_hash");
  std::ofstream(stopped) << doc.dump(1);

  // Merged alone, the stopped part must report copies 3 and 4 as missing along with 5 to 7,
  // although its own range is 1:4. What counts is the list of finished copies.
  const Outcome missing = run(quorvant({"merge", stopped, "--output", merged}), folder_);
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_THAT(missing.err, HasSubstr("copies 3:7 of 1:7 are in no part"));
  // Copies 3 and 4 are computed again from their start, since the stopped part keeps nothing
  // usable of them.
  ASSERT_EQ(run(quorvant({"run", params_, "--copies", "3:7", "--output", rest, "--quiet"}), folder_).exit_code, 0);
  const Outcome o = run(quorvant({"merge", stopped, rest, "--output", merged, "--quiet"}), folder_);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  // Copy 3's temperature line is in both parts, so equality with the plain file also shows that
  // the merge drops the one from the unfinished attempt.
  EXPECT_EQ(read_file(merged), read_file(plain_));
}

// Molecular mode: the orientation history that the summary's rotational
// temperature needs travels with the parts and the ranks, for either
// rotation scheme; parts of different schemes do not merge.
TEST_F(ClusterTest, MolecularRunsOfEitherRotationSchemeShareAndMergeIntoThePlainRun) {
  const std::string molecular = path("molecular.json");
  {
    // The default example is in sphere mode and has no rotation, so this test takes the molecular
    // golden input, cut to 5 copies of 40 steps.
    json d = read_json(std::string(QUORVANT_SOURCE_DIR) + "/tests/golden/hard_sphere.params.json");
    d["threadc"] = 5;
    d["ttotal"] = 40;
    d.erase("Particlevpar");
    d.erase("collisionguest");
    std::ofstream(molecular) << d.dump();
  }
  for (const char* scheme : {"written", "conserving"}) {
    const std::string plain = path(std::string("plain_") + scheme + ".json");
    const std::string a = path(std::string("a_") + scheme + ".json"), b = path(std::string("b_") + scheme + ".json");
    const std::string merged = path("merged.json");
    ASSERT_EQ(run(quorvant({"run", molecular, "--rotation", scheme, "--output", plain, "--quiet"}), folder_).exit_code,
              0);
    ASSERT_EQ(
        run(quorvant({"run", molecular, "--rotation", scheme, "--copies", "1:2", "--output", a, "--quiet"}), folder_)
            .exit_code,
        0);
    ASSERT_EQ(
        run(quorvant({"run", molecular, "--rotation", scheme, "--copies", "3:5", "--output", b, "--quiet"}), folder_)
            .exit_code,
        0);
    const Outcome o = run(quorvant({"merge", a, b, "--output", merged, "--quiet"}), folder_);
    ASSERT_EQ(o.exit_code, 0) << scheme << ": " << o.err;
    EXPECT_EQ(read_file(merged), read_file(plain)) << scheme;
#ifdef QUORVANT_MPIEXEC
    const std::string shared = path("shared.json");
    const Outcome m = run(mpirun(2, {"run", molecular, "--rotation", scheme, "--output", shared, "--quiet"}), folder_);
    ASSERT_EQ(m.exit_code, 0) << scheme << ": " << m.err;
    EXPECT_EQ(read_file(shared), read_file(plain)) << scheme;
#endif
  }
  EXPECT_THAT(read_json(path("plain_conserving.json"))["summary"].dump(), HasSubstr("rotational_temperature"));
  // The ranges 1:2 and 3:5 complete the study and the inputs are the same, so the rotation scheme
  // is the only thing left to refuse.
  const Outcome mixed = run(
      quorvant({"merge", path("a_written.json"), path("b_conserving.json"), "--output", path("mixed.json")}), folder_);
  EXPECT_EQ(mixed.exit_code, 2);
  EXPECT_THAT(mixed.err,
              HasSubstr("ran the conserving rotation scheme, " + path("a_written.json") + " the written one"));
}

// All parts are first written by real runs, and some are then altered. Each case lists the parts
// to merge and the text that must explain the refusal, which names the copies or files at fault
// where they matter.
TEST_F(ClusterTest, MergeRefusesPartsThatDoNotMakeOneRunNamingTheFault) {
  const std::string other_params = study(folder_, "other.json", 7, 60, 2);
  struct Part {
    std::string name, params, copies;
    std::vector<std::string> extra;
  };
  // The digits in a name give the first and last copy. The letter tells the kind: p for the common
  // inputs, o for the other seed, t for thinned histories and n for none.
  const Part parts[] = {{"p13", params_, "1:3", {}},
                        {"p47", params_, "4:7", {}},
                        {"p57", params_, "5:7", {}},
                        {"p37", params_, "3:7", {}},
                        {"o47", other_params, "4:7", {}},
                        {"t47", params_, "4:7", {"--tracks-every", "2"}},
                        {"n47", params_, "4:7", {"--no-tracks"}}};
  for (const Part& p : parts) {
    std::vector<std::string> args = {"run",    p.params, "--copies", p.copies, "--output", path(p.name + ".json"),
                                     "--quiet"};
    args.insert(args.end(), p.extra.begin(), p.extra.end());
    ASSERT_EQ(run(quorvant(args), folder_).exit_code, 0) << p.name;
  }
  // The same inputs, but a part of a run of other copies.
  json other_copies = read_json(path("p47.json"));
  // The inputs and their hash stay as they were and only the number of copies of the whole run
  // changes, so this part must be refused for that number.
  other_copies["part"]["copies"] = 8;
  std::ofstream(path("c47.json")) << other_copies.dump();
  // A part without the encounter record (as written before runs kept it),
  // and one whose record has another shape.
  json without_record = read_json(path("p47.json"));
  ASSERT_TRUE(without_record.contains("encounter_track"));
  without_record.erase("encounter_track");
  std::ofstream(path("e47.json")) << without_record.dump();
  json reshaped = read_json(path("p47.json"));
  // For four copies the size goes from [3, n, 4] to [3, 4n]. The number of values stays the same,
  // so a check of the data length alone would let it through.
  reshaped["encounter_track"]["size"] = json::array({3, reshaped["encounter_track"]["size"][1].get<int>() * 4});
  std::ofstream(path("r47.json")) << reshaped.dump();
  const struct {
    const char* what;
    std::vector<std::string> parts;
    std::string message;
  } cases[] = {
      {"a gap", {"p13", "p57"}, "copy 4 of 1:7 is in no part"},
      {"an overlap", {"p13", "p37"}, "copy 3 is in both " + path("p13.json") + " and " + path("p37.json")},
      {"a part twice", {"p13", "p47", "p47"}, "copies 4:7 are in both"},
      {"other inputs", {"p13", "o47"}, path("o47.json") + " comes from other inputs than " + path("p13.json")},
      {"other copies",
       {"p13", "c47"},
       path("c47.json") + " is a part of a run of 8 copies (its \"copies\"), " + path("p13.json") + " of 7"},
      {"thinned histories", {"p13", "t47"}, "kept one step in every 2"},
      {"no histories", {"p13", "n47"}, "kept no step histories"},
      {"no encounter record",
       {"p13", "e47"},
       path("e47.json") + " and " + path("p13.json") + " do not both hold the encounter record"},
      {"a reshaped encounter record", {"p13", "r47"}, path("r47.json") + ": the result encounter_track is not 3x"},
      {"a whole run", {"p13", "plain"}, path("plain.json") + ": not a part of a split run"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"merge"};
    // The name "plain" leads to the fixture's reference file, a complete run that has no part
    // information to merge by.
    for (const std::string& name : c.parts) args.push_back(path(name + ".json"));
    args.insert(args.end(), {"--output", path("refused.json")});
    const Outcome o = run(quorvant(args), folder_);
    EXPECT_EQ(o.exit_code, 2) << c.what;
    EXPECT_THAT(o.err, HasSubstr(c.message)) << c.what;
    EXPECT_FALSE(fs::exists(path("refused.json"))) << c.what;
  }
  // An edited part no longer matches its inputs hash.
  json edited = read_json(path("p13.json"));
  // Changing one input without touching the stored hash must be noticed even though the ranges 1:3
  // and 4:7 fit together.
  edited["inputs"]["T"] = 301;
  std::ofstream(path("edited.json")) << edited.dump();
  const Outcome o =
      run(quorvant({"merge", path("edited.json"), path("p47.json"), "--output", path("refused.json")}), folder_);
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_THAT(o.err, HasSubstr("its inputs do not give its inputs hash"));
}

// A part file that is not what run --copies writes is refused naming the
// file, never read as garbage.
TEST_F(ClusterTest, MergeRefusesMalformedPartsNamingTheFile) {
  const std::string a = path("a.json"), b = path("b.json"), bad = path("bad.json");
  ASSERT_EQ(run(quorvant({"run", params_, "--copies", "1:3", "--output", a, "--quiet"}), folder_).exit_code, 0);
  ASSERT_EQ(run(quorvant({"run", params_, "--copies", "4:7", "--output", b, "--quiet"}), folder_).exit_code, 0);
  const json good = read_json(a);
  const struct {
    const char* what;
    std::function<void(json&)> spoil;
    const char* message;
  } cases[] = {
      {"no range", [](json& d) { d["part"].erase("first_copy"); }, "\"first_copy\" must be a whole number"},
      {"range before 1", [](json& d) { d["part"]["first_copy"] = 0; }, "not a range within the run"},
      {"range beyond K", [](json& d) { d["part"]["last_copy"] = 8; }, "not a range within the run"},
      {"fractional range", [](json& d) { d["part"]["last_copy"] = 2.5; }, "\"last_copy\" must be a whole number"},
      {"a finished copy outside", [](json& d) { d["finished_copies"].push_back(5); }, "outside the part's range"},
      {"lines without copies", [](json& d) { d["part"]["line_copies"].erase(0); }, "of the same length"},
      {"a line of a huge copy", [](json& d) { d["part"]["line_copies"][3] = 1e300; }, "0 or copies of the part"},
      {"a line of another copy", [](json& d) { d["part"]["line_copies"][3] = 6; }, "0 or copies of the part"},
      {"no inputs", [](json& d) { d.erase("inputs"); }, "no \"inputs\" object"},
      {"no hash", [](json& d) { d["part"].erase("inputs_hash"); }, "\"inputs_hash\" missing"},
      {"a result missing", [](json& d) { d["results"].erase("omega_track"); }, "the result omega_track is missing"},
      {"a result of another size",
       [](json& d) { d["results"]["carry_time"] = json::parse(R"({"size": [1, 2], "data": [0, 0]})"); },
       "the result carry_time is not 1x3"},
      {"not JSON", [](json& d) { d = "{"; }, "not a JSON file"},
      {"a run of other copies", [](json& d) { d["part"]["copies"] = 4000000000000000000; }, "of 4000000000000000000"},
      {"a negative step interval", [](json& d) { d["track_every"] = -1; }, "\"track_every\" must be 0"},
      {"histories though none kept", [](json& d) { d["track_every"] = 0; },
       "\"track_every\" is 0 (no step histories), yet the file holds"},
      {"no rotation scheme", [](json& d) { d["rotation"] = ""; }, "\"rotation\" names no rotation scheme"},
  };
  for (const auto& c : cases) {
    // Every case starts from a fresh copy of the good part, so damage doesn't add up from one case
    // to the next.
    json doc = good;
    c.spoil(doc);
    // The case that isn't JSON replaces the document by a string, which is written raw. dump()
    // would put quotes around it and so produce a valid JSON text.
    std::ofstream(bad) << (doc.is_string() ? doc.get<std::string>() : doc.dump());
    const Outcome o = run(quorvant({"merge", bad, b, "--output", path("refused.json")}), folder_);
    EXPECT_EQ(o.exit_code, 2) << c.what;
    EXPECT_THAT(o.err, HasSubstr(bad)) << c.what;
    EXPECT_THAT(o.err, HasSubstr(c.message)) << c.what;
  }
  // Alone, a part whose "copies" its inputs do not give is refused before
  // anything is sized by it (it used to end the program unreported).
  json huge = good;
  // The number still fits a signed 64-bit integer, so it parses normally and has to be caught by
  // comparison with the 7 copies its inputs give.
  huge["part"]["copies"] = 4000000000000000000;
  std::ofstream(bad) << huge.dump();
  const Outcome o = run(quorvant({"merge", bad, "--output", path("refused.json")}), folder_);
  EXPECT_EQ(o.exit_code, 2) << o.err;
  EXPECT_THAT(o.err, HasSubstr(bad + ": \"copies\" is 4000000000000000000, but its inputs have 7 copies"));
  EXPECT_FALSE(fs::exists(path("refused.json")));
}

TEST_F(ClusterTest, FewerStepHistoriesKeepTheOtherResultsAndSaySo) {
  const json plain = read_json(plain_);
  const std::string every7 = path("every7.json"), none = path("none.json"), none_mat = path("none.mat");
  ASSERT_EQ(run(quorvant({"run", params_, "--tracks-every", "7", "--output", every7, "--quiet"}), folder_).exit_code,
            0);
  ASSERT_EQ(run(quorvant({"run", params_, "--no-tracks", "--output", none, "--quiet"}), folder_).exit_code, 0);
  // The MAT file is written as well, because the absence of the histories has to hold in both
  // formats.
  ASSERT_EQ(run(quorvant({"run", params_, "--no-tracks", "--output", none_mat, "--quiet"}), folder_).exit_code, 0);

  const json thinned = read_json(every7);
  EXPECT_EQ(thinned["track_every"], 7);
  EXPECT_EQ(thinned["console"], plain["console"]);
  const json& full_pos = plain["results"]["pos_track"]["data"];
  const json& kept_pos = thinned["results"]["pos_track"]["data"];
  // Of 60 steps with an interval of 7, steps 7, 14 and so on up to 56 are kept, which makes 8. The
  // last four steps leave no entry.
  ASSERT_EQ(thinned["results"]["pos_track"]["size"], json::parse("[3, 8, 7]"));
  // Kept entry i is step 7(i + 1), at index 7(i + 1) - 1 when counted from 0. For i = 1 and k = 2
  // the thinned array holds it at column 1 + 8 * 2 = 17 and the full one at column 13 + 60 * 2 =
  // 133. Each column has 3 components.
  for (int k = 0; k < 7; ++k)
    for (int i = 0; i < 8; ++i)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(kept_pos[c + 3 * (i + 8 * k)], full_pos[c + 3 * ((i + 1) * 7 - 1 + 60 * k)]);

  const json bare = read_json(none);
  EXPECT_EQ(bare["track_every"], 0);
  for (const char* name : {"vel_track", "pos_track", "omega_track", "step_time"}) {
    EXPECT_FALSE(bare["results"].contains(name)) << name;
    EXPECT_FALSE(read_result_file(none_mat).count(name)) << name;
  }
  // These results hold one value or vector per copy and no history, so leaving out or thinning the
  // histories must not change a digit of them.
  for (const char* name : {"Particlevpar", "collisionguest", "carry_time"}) {
    EXPECT_EQ(bare["results"][name], plain["results"][name]) << name;
    EXPECT_EQ(thinned["results"][name], plain["results"][name]) << name;
  }
  // The summary falls back on the module's time averages and says so.
  EXPECT_EQ(bare["summary"]["module_drift_velocity"], plain["summary"]["module_drift_velocity"]);
  EXPECT_THAT(bare["summary"].dump(), HasSubstr("step histories were not kept"));
}

// Without step histories the memory of a run does not grow with its steps.
TEST_F(ClusterTest, NoTracksPeakMemoryStaysFlatAsStepsGrow) {
  // Two studies made here differ only in their number of steps. Cutting the rows few and m to
  // their first ten entries makes each step cheaper, so that 20000 steps stay affordable.
  auto light = [&](const std::string& name, double S) {
    return folder_.parameter_file(name, [&](json& d) {
      d["threadc"] = 8;
      d["ttotal"] = S;
      d["few"] = json::array({json(std::vector<double>(d["few"][0].begin(), d["few"][0].begin() + 10))});
      d["m"] = json::array({json(std::vector<double>(d["m"][0].begin(), d["m"][0].begin() + 10))});
      d.erase("Particlevpar");
      d.erase("collisionguest");
    });
  };
  const std::string short_run = light("short.json", 1000), long_run = light("long.json", 20000);
  const std::vector<std::string> quiet = {"--quiet", "--summary", "none", "--threads", "4"};
  // Gives the peak memory of one run of its own process, so the three measurements don't affect
  // each other. The summary is switched off and the thread count fixed, which leaves the steps and
  // the histories as the only differences.
  auto peak = [&](const std::string& params, bool tracks) {
    std::vector<std::string> args = {"run", params};
    args.insert(args.end(), quiet.begin(), quiet.end());
    if (!tracks) args.push_back("--no-tracks");
    const Outcome o = run(quorvant(args), folder_);
    EXPECT_EQ(o.exit_code, 0) << o.err;
    return o.max_rss_kb;
  };
  const long bare_short = peak(short_run, false), bare_long = peak(long_run, false),
             tracked_long = peak(long_run, true);
  // The histories of 20000 steps x 8 copies are 12.8 MB.
  EXPECT_LT(bare_long - bare_short, 2048) << bare_short << " KB, then " << bare_long << " KB";
  // This is the control for the check above: the stored histories come to 12500 KB, and if the
  // measure missed them, the flat result without them would prove nothing.
  EXPECT_GT(tracked_long - bare_long, 8000) << "the measure does not see the histories";
}

// The copy bound of the module's host does not hold on the command line.
TEST_F(ClusterTest, MoreCopiesThanTheModuleTakesRunWithSizedResults) {
  // Since study leaves out the two arrays with a row per copy, the program has to size them for
  // 300 copies itself. One step is enough, because only the shapes and the finished copies are
  // checked.
  const std::string many = study(folder_, "many.json", 300, 1), out = path("many.json.out.json");
  const Outcome o = run(quorvant({"run", many, "--no-tracks", "--output", out, "--quiet"}), folder_);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const json doc = read_json(out);
  EXPECT_EQ(doc["results"]["Particlevpar"]["size"], json::parse("[300, 3]"));
  EXPECT_EQ(doc["results"]["collisionguest"]["size"], json::parse("[300, 1]"));
  EXPECT_EQ(doc["finished_copies"].size(), 300u);
}

}  // namespace
}  // namespace quorvant
