// Cost of gathering results on rank 0 of an MPI job, per copy: every rank
// holds `copies` copies of `steps` steps (as after its share of a run) and
// rank 0 gathers them with the run's own gather. Run under mpirun:
//   mpirun -n P build/bench/mpi_gather STEPS COPIES_PER_RANK

#include <mpi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "cli/mpi/mpi_distribution.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "runs/copy_batches.hpp"

int main(int argc, char** argv) {
  using namespace quorvant;
  cli::MpiDistribution mpi(&argc, &argv);
  const std::int64_t steps = argc > 1 ? std::atoll(argv[1]) : 1000;
  const std::int64_t copies = argc > 2 ? std::atoll(argv[2]) : 16;
  const CopySpan mine = mpi.share(CopySpan{1, copies * mpi.ranks()});

  ConsoleHost console(nullptr, false);
  HostServices& host = mpi.host(console, nullptr);
  (void)host;
  OwnedParameters batch = read_parameter_file(std::string(QUORVANT_SOURCE_DIR) + "/examples/default.json");
  size_batch(batch, mine.count());
  ResultArrays results;
  results.vel_track = HostArray(console, {3, steps, copies});
  results.pos_track = HostArray(console, {3, steps, copies});
  results.omega_track = HostArray(console, {3, steps, copies});
  results.step_time = HostArray(console, {steps, copies});
  results.carry_time = HostArray(console, {1, copies});
  results.copy_finished.assign(static_cast<std::size_t>(copies), 1);
  for (HostArray* a : {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time})
    for (std::size_t i = 0; i < a->numel(); ++i) a->data()[i] = static_cast<double>(i);

  MPI_Barrier(MPI_COMM_WORLD);
  const auto start = std::chrono::steady_clock::now();
  const bool root = mpi.gather(batch, results, console);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (root) {
    const double moved = static_cast<double>(copies * (mpi.ranks() - 1));
    const double bytes = moved * static_cast<double>(10 * steps + 5) * 8;
    std::printf("ranks %d  steps %lld  copies/rank %lld  gather %.4f s  %.3f ms per gathered copy  %.0f MB/s\n",
                mpi.ranks(), static_cast<long long>(steps), static_cast<long long>(copies), seconds,
                moved > 0 ? 1e3 * seconds / moved : 0.0, moved > 0 ? bytes / seconds / 1e6 : 0.0);
  }
  return 0;
}
