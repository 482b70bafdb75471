#pragma once
// The ion's diffusion coefficient at zero field from its position history:
// the mean-square displacement after the burn-in, per copy, from the
// displacements of its batches with the correlation of neighbouring
// batches taken in (docs/summary.md, "Zero field").

#include <cstdint>

#include "analysis/drift_statistics.hpp"

namespace quorvant {

struct CopyDiffusion {
  // D_k, m^2/s; NaN when fewer than kBatchesPerCopy steps are left after the
  // cut or a batch holds no time.
  double coefficient = 0;
  // The variance of D_k from its batches: the sample variance of the batch
  // figures over their number; NaN with the coefficient.
  double batch_variance = 0;
};

// One copy of S steps: position[3 * (j - 1) + i] is the unwrapped position
// component i after step j (the layout of pos_track), step_time[j - 1] the
// time of step j. With d_b the displacement over batch b (the batches of
// step_batch), B = kBatchesPerCopy and T the time after the cut,
//   D_k = (sum_b |d_b|^2 + (2 B / (B - 1)) sum_b d_b . d_(b+1)) / (6 T):
// the squared displacement over the whole kept history without the products
// of batches that are not neighbours (zero on average), and with the
// neighbours' products scaled so that the velocity memory at the batch ends
// does not bias it.
CopyDiffusion copy_diffusion(const double* position, const double* step_time, std::int64_t steps,
                             const BurnIn& burn_in);

// The mean over the copies with a coefficient, with its three errors.
MeanEstimate estimate_mean(const std::vector<CopyDiffusion>& copies);

}  // namespace quorvant
