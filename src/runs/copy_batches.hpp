#pragma once
// A run put together from batches of copies (run to precision): the results
// of each batch are appended to a store, and the store gives the inputs and
// results of one run of all the copies gathered so far.

#include <cstdint>
#include <string>
#include <vector>

#include "quorvant/parameter_file.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// The copies gathered so far, in copy order, each with its results.
struct CopyStore {
  std::int64_t steps = 0;               // S
  std::vector<double> drift;            // Particlevpar(k, 1..3), three per copy
  std::vector<double> collisions;       // collisionguest(k)
  std::vector<double> vel, pos, omega;  // 3 S per copy
  std::vector<double> step_time;        // S per copy
  std::vector<double> carry;            // one per copy
  std::vector<double> quat;             // 4 S per copy, when the batches keep the orientation
  std::vector<double> encounters;       // 3 S per copy, when the batches keep the encounter record
  RotationScheme rotation = RotationScheme::written;
  double force_cutoff = 0;
  std::vector<std::uint8_t> finished;  // copy_finished
  std::int64_t copies() const { return static_cast<std::int64_t>(finished.size()); }
};

// Appends the fix(threadc) copies of one batch (its inputs and results).
void append_copies(CopyStore& store, const ParameterRecord& batch_params, const ResultArrays& batch_results);

// The inputs with threadc = the gathered copies, Particlevpar (K x 3) and
// collisionguest (K x 1) holding their results, and results 3 to 7, as one
// call that ran them all would have left them. The arrays are allocated
// through `storage`, which must outlive them.
struct GatheredRun {
  OwnedParameters params;
  ResultArrays results;
};
GatheredRun gathered_run(const CopyStore& store, const ParameterRecord& inputs, HostServices& storage);

// A batch of `count` copies: the inputs with threadc = count and zeroed
// Particlevpar (count x 3) and collisionguest (count x 1) to receive them.
void size_batch(OwnedParameters& batch, std::int64_t count);

// Parameter-file text that lacks any of threadc, Particlevpar and
// collisionguest, with them added (0 copies, empty results) at the front of
// the object, so that a run sized by itself can read it. Other text is
// returned unchanged.
std::string with_run_sized_inputs(const std::string& text);

}  // namespace quorvant
