#pragma once
// What the environment of a process says about the launcher that started
// it: how many tasks it started, which one this is, and whether MPI rank
// information reached the task. A launcher that starts several tasks but
// shares nothing with them (srun without an MPI plugin, or a program built
// without MPI) would have every task run every copy; the run command
// refuses that before anything runs.

#include <cstdint>
#include <functional>
#include <string>

namespace quorvant::cli {

struct LauncherView {
  std::string launcher;    // what started the tasks ("srun", "mpirun", ...); empty when nothing did
  std::int64_t tasks = 1;  // how many tasks it started
  std::int64_t task = 0;   // this process's task, 0-based
  bool mpi_ranks = false;  // MPI rank information reached this process
};

// The view from an environment: `lookup` gives a variable's value or
// nullptr (std::getenv for the process's own).
LauncherView launcher_view(const std::function<const char*(const char*)>& lookup);

// The view from this process's environment.
LauncherView own_launcher_view();

// Why the tasks would not share the copies, with what to do about it; empty
// when the run may go on. built_with_mpi: this program can share a run among
// MPI ranks.
std::string unshared_tasks_refusal(const LauncherView& view, bool built_with_mpi);

// The same once MPI has started: the launcher started view.tasks tasks, but
// MPI put this one in a job of `ranks` ranks.
std::string unshared_ranks_refusal(const LauncherView& view, int ranks);

}  // namespace quorvant::cli
