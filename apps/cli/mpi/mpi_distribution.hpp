#pragma once
// A run shared among the ranks of an MPI job: rank r runs the r-th
// contiguous block of the copies with its own threads, its lines and
// progress go to rank 0 as they happen, and rank 0 gathers the results and
// writes them. An error on any rank ends the whole job.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "cli/run_distribution.hpp"

namespace quorvant::cli {

// Whether the program was started by an MPI launcher (mpirun, srun).
bool started_by_mpi_launcher();
// The rank the launcher gave this process (0 when it names none), known
// before MPI starts.
int launcher_rank();

class MpiDistribution : public RunDistribution {
 public:
  // Initialises MPI (once per process); the destructor finalises it.
  MpiDistribution(int* argc, char*** argv);
  ~MpiDistribution() override;
  MpiDistribution(const MpiDistribution&) = delete;
  MpiDistribution& operator=(const MpiDistribution&) = delete;

  int rank() const { return rank_; }
  int ranks() const { return ranks_; }

  bool is_root() const override { return rank_ == 0; }
  std::string parameter_text(const std::string& path) override;
  CopySpan share(const CopySpan& whole) override;
  HostServices& host(HostServices& local, ProgressHost* progress) override;
  [[noreturn]] void abort_run(std::exception_ptr failure) override;
  bool gather(OwnedParameters& batch, ResultArrays& results, HostServices& local) override;

  // Rank 0 ends the job, naming the rank, when a rank has sent nothing (the
  // others send a sign of life every second while they run) for this many
  // seconds: a stopped rank or a lost node would leave it waiting for ever.
  void set_rank_timeout(double seconds) { rank_timeout_s_ = seconds; }

  // Seconds the last gather took on this rank (for the benchmarks).
  double last_gather_seconds() const { return gather_seconds_; }

 private:
  class Forwarder;
  void root_listen();   // rank 0: receives lines, progress, completions and errors
  void forward_loop();  // other ranks: sends what the forwarder queued
  void stop_comm_thread();
  [[noreturn]] void end_job(int exit_code);

  int rank_ = 0;
  int ranks_ = 1;
  CopySpan whole_;
  HostServices* local_ = nullptr;
  ProgressHost* progress_ = nullptr;
  Forwarder* forwarder_ = nullptr;

  std::mutex mpi_mutex_;  // every MPI call is made under it (MPI_THREAD_SERIALIZED)
  std::thread comm_thread_;
  std::atomic<bool> stop_{false};
  std::mutex done_mutex_;
  std::condition_variable done_signal_;
  int ranks_done_ = 0;
  double gather_seconds_ = 0;
  double rank_timeout_s_ = 300;
};

}  // namespace quorvant::cli
