#pragma once
// A run shared among several processes (MPI ranks): which copies this
// process runs, how its lines and progress reach the first process, and how
// the results come together there. The run command works the same with or
// without one; without one, the process runs every copy of its range.

#include <cstdint>
#include <exception>
#include <string>

#include "quorvant/host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/parameters.hpp"
#include "runs/copy_blocks.hpp"

namespace quorvant {
class ProgressHost;
}

namespace quorvant::cli {

class RunDistribution {
 public:
  virtual ~RunDistribution() = default;
  // The process that prints, writes the result file and the summary.
  virtual bool is_root() const = 0;
  // The parameter-file text, read by the root and handed to every process
  // (so that every process parses the same text and fails alike); a read
  // failure is raised as the same HostError on every process.
  virtual std::string parameter_text(const std::string& path) = 0;
  // This process's share of the copies of `whole` (contiguous blocks in
  // copy order).
  virtual CopySpan share(const CopySpan& whole) = 0;
  // The host the simulation gets: the root's own (its lines are printed
  // there, with those of the other processes); elsewhere one that sends
  // lines and progress to the root. progress: the root's display, if any.
  virtual HostServices& host(HostServices& local, ProgressHost* progress) = 0;
  // Ends the whole run with the error (an interrupt included) raised on
  // this process: its message reaches the root, which ends every process
  // with a non-zero status. Never returns.
  [[noreturn]] virtual void abort_run(std::exception_ptr failure) = 0;
  // After this process's copies have finished: waits for the others and
  // brings every process's results to the root. The copies of a process
  // are a batch: its inputs with threadc = their count and Particlevpar and
  // collisionguest sized for them, and their results. On the root, batch
  // and results become those of the whole span (storage from `local`);
  // true there.
  virtual bool gather(OwnedParameters& batch, ResultArrays& results, HostServices& local) = 0;
};

}  // namespace quorvant::cli
