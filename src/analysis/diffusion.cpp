// The diffusion coefficient of a copy from its mean-square displacement.

#include "analysis/diffusion.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "numerics/numerics.hpp"

namespace quorvant {

namespace {

// Estimates a copy's diffusion coefficient by cutting off the burn-in, splitting the rest into
// batches and combining their displacements. The batch figures then give the variance of that
// coefficient. Copies are averaged by the estimator that the drift velocities also use, with NaN
// marking a copy without a figure.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Displacement = std::array<double, 3>;

double dot(const Displacement& a, const Displacement& b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }

}  // namespace

CopyDiffusion copy_diffusion(const double* position, const double* step_time, std::int64_t steps,
                             const BurnIn& burn_in) {
  constexpr std::int64_t B = kBatchesPerCopy;
  const CopyDiffusion none{kNaN, kNaN};
  const BurnInCut cut = burn_in_cut(step_time, steps, burn_in);
  // With at least B steps left, step_batch gives each batch one step or more, so batch.end - 1
  // below is a valid index.
  if (steps - cut.first_step < B) return none;

  std::array<Displacement, B> d{};
  std::array<double, B> dt{};
  for (std::int64_t b = 0; b < B; ++b) {
    const StepBatch batch = step_batch(cut, steps, b);  // steps begin+1 .. end
    dt[b] = blocked_sum(step_time + batch.begin, batch.end - batch.begin);
    // Written as a negation so that a NaN time is refused as well as a zero one.
    if (!(dt[b] > 0)) return none;
    for (int i = 0; i < 3; ++i) {
      // The history starts after step 1, so a batch that begins at step 0 starts from the origin,
      // which has no entry.
      const double start = batch.begin > 0 ? position[3 * (batch.begin - 1) + i] : 0.0;
      d[b][i] = position[3 * (batch.end - 1) + i] - start;
    }
  }
  // Each neighbours' product counts half to either batch, so the batch
  // figures add up to the copy's.
  const double neighbours = static_cast<double>(B) / static_cast<double>(B - 1);
  std::array<double, B> squares{};
  std::array<double, B> batch_figure{};
  for (std::int64_t b = 0; b < B; ++b) {
    double products = 0;
    if (b > 0) products += dot(d[b - 1], d[b]);
    if (b + 1 < B) products += dot(d[b], d[b + 1]);
    // This can be negative: a batch displaced by (1, 0, 0) between two displaced by (-1, 0, 0)
    // gives 1 - 2 B / (B - 1). Such values must stay in, since dropping them would bias the sum.
    squares[b] = dot(d[b], d[b]) + neighbours * products;
    batch_figure[b] = squares[b] / (6 * dt[b]);
  }
  const double time_left = blocked_sum(dt.data(), B);
  CopyDiffusion c;
  c.coefficient = blocked_sum(squares.data(), B) / (6 * time_left);
  // The plain mean of the batch figures serves the variance alone. The coefficient above weighs
  // batches by their time, so the two differ when batch times do.
  const double mean = blocked_sum(batch_figure.data(), B) / static_cast<double>(B);
  std::array<double, B> deviations{};
  for (std::int64_t b = 0; b < B; ++b) deviations[b] = (batch_figure[b] - mean) * (batch_figure[b] - mean);
  c.batch_variance = blocked_sum(deviations.data(), B) / static_cast<double>(B - 1) / static_cast<double>(B);
  return c;
}

// Copies without a coefficient are passed on as NaN; the overload for plain values leaves them
// out.
MeanEstimate estimate_mean(const std::vector<CopyDiffusion>& copies) {
  std::vector<double> values;
  std::vector<double> batch;
  for (const CopyDiffusion& c : copies) {
    values.push_back(c.coefficient);
    batch.push_back(c.batch_variance);
  }
  return estimate_mean(values, batch);
}

}  // namespace quorvant
