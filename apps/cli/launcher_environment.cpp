// The launcher's environment: task counts and rank information.

#include "cli/launcher_environment.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace quorvant::cli {

namespace {

// A variable holding a whole number of at least `least`, into value; false
// otherwise (unset, empty or not a number: then it says nothing).
bool whole_number(const char* text, std::int64_t least, std::int64_t& value) {
  if (text == nullptr) return false;
  const std::string_view s(text);
  std::int64_t v = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || v < least) return false;
  value = v;
  return true;
}

// The advice that closes every refusal.
constexpr const char* kOtherWays =
    "or start a single task, or split the study into parts with --copies and 'quorvant merge' (docs/cluster.md)";

}  // namespace

LauncherView launcher_view(const std::function<const char*(const char*)>& lookup) {
  LauncherView view;
  // The variables an MPI library reads to find its rank: Open MPI's launcher,
  // PMIx (srun --mpi=pmix, Open MPI 5) and PMI-1/PMI-2 (srun --mpi=pmi2,
  // MPICH's launcher).
  for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK", "PMI_SIZE"})
    if (lookup(name) != nullptr) view.mpi_ranks = true;
  // The task count, from the launcher that gave the rank information first:
  // under mpirun inside a Slurm job the Slurm variables describe the job,
  // not the ranks.
  const struct {
    const char* count;
    const char* index;
    const char* launcher;
  } sources[] = {{"OMPI_COMM_WORLD_SIZE", "OMPI_COMM_WORLD_RANK", "mpirun"},
                 {"PMI_SIZE", "PMI_RANK", "the MPI launcher"},
                 // Set by srun for the tasks of a job step (a batch script
                 // itself has SLURM_NTASKS but is one process).
                 {"SLURM_STEP_NUM_TASKS", "SLURM_PROCID", "srun"}};
  for (const auto& source : sources) {
    std::int64_t tasks = 0;
    if (!whole_number(lookup(source.count), 1, tasks)) continue;
    view.launcher = source.launcher;
    view.tasks = tasks;
    std::int64_t task = 0;
    if (whole_number(lookup(source.index), 0, task)) view.task = task;
    break;
  }
  if (view.launcher.empty()) {
    std::int64_t task = 0;
    if (whole_number(lookup("PMIX_RANK"), 0, task)) view.task = task;
  }
  return view;
}

LauncherView own_launcher_view() {
  return launcher_view([](const char* name) -> const char* { return std::getenv(name); });
}

std::string unshared_tasks_refusal(const LauncherView& view, bool built_with_mpi) {
  if (view.tasks <= 1) return std::string();
  const std::string started = view.launcher + " started " + std::to_string(view.tasks) + " tasks";
  if (!built_with_mpi) {
    return started +
           ", but this quorvant was built without MPI, so every task would run every copy: build it with MPI "
           "(the libopenmpi-dev package, QUORVANT_WITH_MPI), " +
           kOtherWays;
  }
  if (view.mpi_ranks) return std::string();
  return started +
         ", but no MPI rank information reached them (a Slurm whose MpiDefault is none starts tasks that "
         "know nothing of each other), so every task would run every copy: start the job with 'srun --mpi=pmix' "
         "(or have the site set MpiDefault=pmix in slurm.conf), " +
         kOtherWays;
}

std::string unshared_ranks_refusal(const LauncherView& view, int ranks) {
  if (view.tasks <= 1 || ranks > 1) return std::string();
  return view.launcher + " started " + std::to_string(view.tasks) +
         " tasks, but MPI made each one a job of its own (1 rank), so every task would run every copy: start the "
         "job with 'srun --mpi=pmix' (or have the site set MpiDefault=pmix in slurm.conf) with the MPI library "
         "this quorvant was built with, " +
         kOtherWays;
}

}  // namespace quorvant::cli
