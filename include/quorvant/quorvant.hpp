#pragma once
// The entry function and its serial prologue.

#include <cstdint>
#include <vector>

#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"
#include "quorvant/simulation_options.hpp"

namespace quorvant {

// s = sin(seed * 1e9); x = |s * s * 4.2948e9|; round(x + 1), lowered by
// 2 * threadc when seed_base + threadc >= 4.2948e9.
double compute_seed_base(double seed, double threadc);

struct DipoleMoment {
  Vec3 d1_debye{};  // q' P, converted to debye
  Vec3 d2_debye{};  // from the charge centre (NaN for a neutral ion)
  double d2_norm = 0;
};
DipoleMoment compute_dipole(const ArrayView& DATA_atomsr);
// Prints the two dipole lines (the norm of d2, then the components of d1).
void print_dipole(const DipoleMoment& dipole, HostServices& host);

// Checks the preconditions the simulation relies on (K against the in/out
// arrays, column counts, non-negative counts, mode-specific sizes) and raises
// a host error naming the input that violates one.
inline constexpr const char* kBadInputIdentifier = "quorvant:badInput";
void check_preconditions(const ParameterRecord& params);

// Runs the whole simulation. Results 1 and 2 are written into
// params.Particlevpar and params.collisionguest; results 3 to 7 into results
// (created here through host.allocate). On a host error (interrupt included)
// the error propagates after the parallel loop; results and
// results.copy_finished then tell which copies completed.
void Quorvant(ParameterRecord& params, HostServices& host, ResultArrays& results);
// The same with options beyond the 53 inputs (a default record gives the call
// above): the rotation scheme, and whether to keep the orientation history.
void Quorvant(ParameterRecord& params, HostServices& host, ResultArrays& results, const SimulationOptions& options);

// A stretch of the copies of a longer run: copy first_copy + i (i = 0 ..
// fix(threadc) - 1) is seeded with seed_base - 5 * (first_copy + i), set up
// and printed under that number, and writes slot i + 1 of the results.
// Since a copy depends only on the inputs, the seed base and its number, the
// stretches of a run put together are the copies of one call that runs them
// all with that seed base. Quorvant is the stretch {1, compute_seed_base(seed,
// threadc), true}.
// track_every = M records steps M, 2M, ... only (fix(S / M) of them in
// results 3 to 6); 0 records none and leaves results 3 to 6 without storage,
// so that memory does not grow with the steps. Negative: a host error.
struct CopyRange {
  std::int64_t first_copy = 1;
  double seed_base = 0;
  bool print_dipole = true;  // the dipole lines before the copies
  std::int64_t track_every = 1;
};
void run_ion_copies(ParameterRecord& params, HostServices& host, ResultArrays& results, const CopyRange& range,
                    const SimulationOptions& options = {});

}  // namespace quorvant
