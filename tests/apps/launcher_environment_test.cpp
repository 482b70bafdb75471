// The launcher's environment: how many tasks it started, which one this is,
// whether MPI rank information reached it, and the refusal of tasks that
// would each run every copy.

#include "cli/launcher_environment.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace quorvant::cli {
namespace {

using ::testing::HasSubstr;
using Environment = std::map<std::string, std::string>;

// Feeds launcher_view a map in place of the process environment and checks the launcher name, task
// count, task index and rank flag it derives; the later tests pass such views to the two refusal
// functions and check the text they return, where an empty string lets the run go on. The lookup
// returns a null pointer for a name the map lacks, as getenv does, so an unset variable stays
// distinct from one set to empty text. The pointers it hands out belong to the map, which must
// outlive the launcher_view call.
LauncherView view_of(const Environment& environment) {
  return launcher_view([&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
}

// SLURM_NTASKS alone does not count as a launcher: the batch script row sets it to 8 and still
// expects one task. SLURM_STEP_NUM_TASKS of 4 gives srun with 4 tasks. The last row's counts are
// unusable, so it expects the fallback of task 0 of 1, yet still reports rank information.
TEST(LauncherEnvironment, ReadsTheTasksFromTheLauncherThatGaveTheRanks) {
  const struct {
    const char* what;
    Environment environment;
    std::string launcher;
    std::int64_t tasks, task;
    bool mpi_ranks;
  } cases[] = {
      {"no launcher", {}, "", 1, 0, false},
      {"a Slurm batch script", {{"SLURM_NTASKS", "8"}, {"SLURM_PROCID", "0"}}, "", 1, 0, false},
      {"bare srun, task 2",
       {{"SLURM_NTASKS", "4"}, {"SLURM_STEP_NUM_TASKS", "4"}, {"SLURM_PROCID", "2"}},
       "srun",
       4,
       2,
       false},
      {"srun --mpi=pmix",
       {{"SLURM_STEP_NUM_TASKS", "4"}, {"SLURM_PROCID", "3"}, {"PMIX_RANK", "3"}, {"PMIX_NAMESPACE", "slurm.pmix.5.0"}},
       "srun",
       4,
       3,
       true},
      {"srun --mpi=pmi2",
       {{"SLURM_STEP_NUM_TASKS", "2"}, {"SLURM_PROCID", "1"}, {"PMI_RANK", "1"}, {"PMI_SIZE", "2"}, {"PMI_FD", "5"}},
       "the MPI launcher",
       2,
       1,
       true},
      // mpirun inside a Slurm job: the job's variables are not the ranks'.
      {"mpirun in a Slurm job",
       {{"SLURM_NTASKS", "16"},
        {"SLURM_STEP_NUM_TASKS", "1"},
        {"OMPI_COMM_WORLD_SIZE", "2"},
        {"OMPI_COMM_WORLD_RANK", "1"},
        {"PMIX_RANK", "1"}},
       "mpirun",
       2,
       1,
       true},
      {"a one-task step", {{"SLURM_STEP_NUM_TASKS", "1"}, {"SLURM_PROCID", "0"}}, "srun", 1, 0, false},
      {"numbers that are none",
       {{"SLURM_STEP_NUM_TASKS", "4x"}, {"OMPI_COMM_WORLD_SIZE", ""}, {"PMI_SIZE", "-3"}},
       "",
       1,
       0,
       true},
  };
  for (const auto& c : cases) {
    const LauncherView view = view_of(c.environment);
    EXPECT_EQ(view.launcher, c.launcher) << c.what;
    EXPECT_EQ(view.tasks, c.tasks) << c.what;
    EXPECT_EQ(view.task, c.task) << c.what;
    EXPECT_EQ(view.mpi_ranks, c.mpi_ranks) << c.what;
  }
}

// The refusal depends on the task count, the rank information and the build together: four tasks
// with PMIX_RANK may go on in an MPI build, but the same environment is refused without MPI.
TEST(LauncherEnvironment, RefusesTasksThatWouldEachRunEveryCopyNamingTheFix) {
  const Environment bare_srun = {{"SLURM_STEP_NUM_TASKS", "4"}, {"SLURM_PROCID", "0"}};
  const Environment pmix_srun = {{"SLURM_STEP_NUM_TASKS", "4"}, {"SLURM_PROCID", "0"}, {"PMIX_RANK", "0"}};
  const Environment mpirun = {{"OMPI_COMM_WORLD_SIZE", "3"}, {"OMPI_COMM_WORLD_RANK", "0"}, {"PMIX_RANK", "0"}};
  const Environment one_task = {{"SLURM_STEP_NUM_TASKS", "1"}, {"SLURM_PROCID", "0"}};
  const struct {
    const char* what;
    Environment environment;
    bool built_with_mpi;
    const char* refusal;  // empty: the run goes on
  } cases[] = {
      {"bare srun", bare_srun, true, "srun started 4 tasks, but no MPI rank information reached them"},
      {"srun --mpi=pmix", pmix_srun, true, ""},
      {"mpirun", mpirun, true, ""},
      {"one task", one_task, true, ""},
      {"no launcher", {}, true, ""},
      {"bare srun, no MPI", bare_srun, false, "srun started 4 tasks, but this quorvant was built without MPI"},
      {"srun --mpi=pmix, no MPI", pmix_srun, false, "built without MPI"},
      {"mpirun, no MPI", mpirun, false, "mpirun started 3 tasks, but this quorvant was built without MPI"},
      {"one task, no MPI", one_task, false, ""},
  };
  for (const auto& c : cases) {
    const std::string refusal = unshared_tasks_refusal(view_of(c.environment), c.built_with_mpi);
    // The empty case needs an exact comparison, because HasSubstr of an empty string matches any
    // text and would let an unwanted refusal pass.
    if (std::string(c.refusal).empty()) {
      EXPECT_EQ(refusal, "") << c.what;
      continue;
    }
    EXPECT_THAT(refusal, HasSubstr(c.refusal)) << c.what;
    EXPECT_THAT(refusal, HasSubstr("--copies")) << c.what;
    // The advice must fit the build: an MPI build is told how to start the tasks, a build without
    // MPI is told to get one that has it.
    EXPECT_THAT(refusal, HasSubstr(c.built_with_mpi ? "srun --mpi=pmix" : "build it with MPI")) << c.what;
    if (c.built_with_mpi) {
      EXPECT_THAT(refusal, HasSubstr("MpiDefault")) << c.what;
    }
  }
}

// Rank information that MPI did not take up (another MPI library's plugin)
// leaves every task a job of one rank.
TEST(LauncherEnvironment, RefusesTasksThatMpiMadeJobsOfTheirOwn) {
  // Four tasks against a rank count of 1 is refused, against 4 it agrees, and a lone task with one
  // rank has nothing to refuse.
  const LauncherView pmi2 =
      view_of({{"SLURM_STEP_NUM_TASKS", "4"}, {"SLURM_PROCID", "0"}, {"PMI_RANK", "0"}, {"PMI_SIZE", "4"}});
  EXPECT_THAT(unshared_ranks_refusal(pmi2, 1), HasSubstr("started 4 tasks, but MPI made each one a job of its own"));
  EXPECT_EQ(unshared_ranks_refusal(pmi2, 4), "");
  EXPECT_EQ(unshared_ranks_refusal(view_of({}), 1), "");
}

}  // namespace
}  // namespace quorvant::cli
