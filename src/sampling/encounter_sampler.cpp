// Stratified sampling of encounters in rounds, to a target precision.

#include "sampling/encounter_sampler.hpp"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>

#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"
#include "numerics/random.hpp"

namespace quorvant {
namespace {

// Estimates a cross section by flying encounters stratum by stratum, in rounds, until the relative
// standard error or the trajectory limit stops it. Each round turns the gap between a stratum's
// flown count and its target into chunk jobs; OpenMP threads fly them, each job filling its own
// slot. After the parallel loop one thread appends the slots in job order, recomputes the estimate
// and sets the next targets from the new variances. Flown counts and targets stay whole multiples
// of kChunk, because a chunk's number is both its place in the stratum and part of its seed.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// With a total of 1600 and a stratum weight of 0.1 this keeps the target at 0.25 * 1600 * 0.1 =
// 40, rounded up to 48, even where the sampled variance is zero.
constexpr double kProportionalFloor = 0.25;

struct Job {
  int stratum = 0;
  std::int64_t chunk = 0;
};

// The size of values plus budget_spent equals kChunk, as each encounter ends in one or the other;
// steps counts both kinds.
struct JobResult {
  std::vector<double> values;
  std::int64_t budget_spent = 0;
  std::int64_t steps = 0;
};

// A SplitMix64 step: unsigned overflow wraps by definition, and each operation is invertible, so
// distinct inputs give distinct 64-bit outputs.
std::uint64_t mix64(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// The stream of one chunk: a 32-bit seed from the run's seed, the stratum
// and the chunk's number.
double chunk_seed(std::uint64_t seed, int stratum, std::int64_t chunk) {
  // The nesting makes the order count: stratum 1, chunk 2 is mixed differently from stratum 2,
  // chunk 1. The low 32 bits fit a double exactly.
  const std::uint64_t z =
      mix64(mix64(mix64(seed) ^ static_cast<std::uint64_t>(stratum)) ^ static_cast<std::uint64_t>(chunk));
  return static_cast<double>(z & 0xFFFFFFFFULL);
}

JobResult fly_chunk(const SampledIon& ion, const Stratum& stratum, std::uint64_t seed, const Job& job,
                    EncounterScratch& scratch) {
  // Reseeding comes before the first draw, so the chunk's starts do not depend on what was flown
  // before it.
  seed_stream(chunk_seed(seed, job.stratum, job.chunk));
  JobResult r;
  r.values.reserve(kChunk);
  for (std::int64_t i = 0; i < kChunk; ++i) {
    const EncounterStart start = draw_start(stratum, ion);
    const EncounterOutcome out = fly_encounter(ion, start, scratch);
    r.steps += out.steps;
    if (out.end == EncounterEnd::left_sphere)
      r.values.push_back(out.one_minus_cos);
    else
      ++r.budget_spent;
  }
  return r;
}

double mean_of(const std::vector<double>& v) {
  // The NaN passes through combine_strata into the relative error, so the precision test fails and
  // sampling goes on.
  if (v.empty()) return kNaN;
  return blocked_sum(v.data(), static_cast<std::int64_t>(v.size())) / static_cast<double>(v.size());
}

double variance_of(const std::vector<double>& v, double mean) {
  if (v.size() < 2) return kNaN;
  std::vector<double> squares(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) squares[i] = (v[i] - mean) * (v[i] - mean);
  return blocked_sum(squares.data(), static_cast<std::int64_t>(squares.size())) / static_cast<double>(v.size() - 1);
}

std::int64_t round_up_to_chunk(double n) {
  // The negated test also sends NaN to 0. Otherwise a partial chunk counts as a whole one: 17
  // becomes 32.
  if (!(n > 0)) return 0;
  const double chunks = std::ceil(n / static_cast<double>(kChunk));
  return static_cast<std::int64_t>(chunks) * kChunk;
}

std::uint64_t seed_word(double seed) {
  // The negated form rejects NaN too. The upper bound is 2^64, the first value whose conversion to
  // uint64_t would be undefined.
  if (!(std::isfinite(seed) && seed >= 0 && seed < 18446744073709551616.0 && std::floor(seed) == seed))
    throw std::invalid_argument("the seed of the sampled encounters must be a whole number >= 0; it is " +
                                std::to_string(seed));
  return static_cast<std::uint64_t>(seed);
}

// The next round's target per stratum: Neyman's allocation (n_s in
// proportion to w_s sigma_s) of the total the last estimate says the
// precision needs, at most four times the trajectories so far, but never
// below kProportionalFloor of the stratum's share by weight: a stratum whose
// rare large deflections the first trajectories missed, and so whose
// variance they underestimate, is not starved; at least one more chunk
// somewhere, where it lowers the variance most.
std::vector<std::int64_t> next_targets(const SampledCrossSection& result, double precision, std::int64_t flown_total,
                                       std::int64_t room) {
  std::vector<std::int64_t> target(result.strata.size());
  double spread = 0, mean = 0;
  for (const StratumTally& t : result.strata) {
    // A variance that is NaN counts as zero here, which leaves that stratum to the proportional
    // floor.
    const double sigma = std::isfinite(t.variance) ? std::sqrt(t.variance) : 0.0;
    spread = spread + t.stratum.weight * sigma;
    mean = mean + t.stratum.weight * (std::isfinite(t.mean) ? t.mean : 0.0);
  }
  // Under Neyman's allocation the standard error is spread / sqrt(n), so n = (spread / (precision
  // * mean))^2; the disc's area cancels. Spread 0.5, mean 1 and precision 0.01 ask for 2500
  // trajectories.
  double total = spread > 0 && mean > 0 ? (spread / (precision * mean)) * (spread / (precision * mean)) : 0;
  total = std::min(total, 4.0 * static_cast<double>(flown_total));
  total = std::min(total, static_cast<double>(flown_total + room));
  bool grows = false;
  for (std::size_t s = 0; s < result.strata.size(); ++s) {
    const StratumTally& t = result.strata[s];
    const double sigma = std::isfinite(t.variance) ? std::sqrt(t.variance) : 0.0;
    const double neyman = spread > 0 ? total * (t.stratum.weight * sigma) / spread : 0.0;
    const double proportional = kProportionalFloor * total * t.stratum.weight;
    // A target never drops below what is already flown. The floor and the rounding can push the
    // sum of targets past total, hence the cut that follows.
    target[s] = std::max(t.trajectories, round_up_to_chunk(std::max(neyman, proportional)));
    if (target[s] > t.trajectories) grows = true;
  }
  // Within the room left: the increments cut in proportion, to whole chunks.
  std::int64_t added = 0;
  for (std::size_t s = 0; s < target.size(); ++s) added += target[s] - result.strata[s].trajectories;
  if (added > room) {
    grows = false;
    for (std::size_t s = 0; s < target.size(); ++s) {
      const std::int64_t own = result.strata[s].trajectories;
      const double share = static_cast<double>(target[s] - own) * (static_cast<double>(room) / added);
      // Truncating to whole chunks keeps the sum within room. With room 48, increments of 64 and
      // 32 become 32 and 16, while 48 and 48 become 16 each.
      target[s] = own + static_cast<std::int64_t>(share / kChunk) * kChunk;
      if (target[s] > own) grows = true;
    }
  }
  // Without growth the next job list would be empty and the caller's loop would make no progress.
  // The caller guarantees room for at least one chunk.
  if (!grows) {
    std::size_t best = 0;
    double best_gain = -1;
    for (std::size_t s = 0; s < result.strata.size(); ++s) {
      const StratumTally& t = result.strata[s];
      const double w2v = std::isfinite(t.variance) ? (t.stratum.weight * t.stratum.weight) * t.variance : 0.0;
      const double n = static_cast<double>(t.trajectories);
      // The fall in the stratum's variance term when n grows by one chunk: for w2v = 1 and n = 32
      // it is 1/32 - 1/48, about 0.0104. Since best_gain starts at -1, a gain of zero can still be
      // chosen.
      const double gain = w2v / n - w2v / (n + kChunk);
      if (gain > best_gain) best_gain = gain, best = s;
    }
    target[best] = result.strata[best].trajectories + kChunk;
  }
  return target;
}

}  // namespace

void combine_strata(SampledCrossSection& result, const std::vector<std::vector<double>>& values) {
  const double disc = kPi * result.radius * result.radius;
  double estimate = 0, variance = 0;
  for (std::size_t s = 0; s < result.strata.size(); ++s) {
    StratumTally& t = result.strata[s];
    t.mean = mean_of(values[s]);
    t.variance = variance_of(values[s], t.mean);
    const double w = t.stratum.weight;
    estimate = estimate + w * t.mean;
    // The divisor is the number of values, those that left the sphere, and not the number flown.
    variance = variance + ((w * w) * t.variance) / static_cast<double>(values[s].size());
  }
  result.cross_section = disc * estimate;
  result.standard_error = disc * std::sqrt(variance);
  result.relative_error = result.standard_error / result.cross_section;
}

SampledCrossSection sample_cross_section(const ParameterRecord& params, const SamplingOptions& options,
                                         HostServices& host) {
  if (!(std::isfinite(options.precision) && options.precision > 0 && options.precision < 1))
    throw std::invalid_argument("the precision of the sampled encounters must lie between 0 and 1; it is " +
                                std::to_string(options.precision));
  // The pilot round is flown in full without looking at the limit, so the limit has to cover it
  // from the start.
  if (options.max_trajectories < kStrata * kPilotPerStratum)
    throw std::invalid_argument("the limit on the sampled trajectories must be at least " +
                                std::to_string(kStrata * kPilotPerStratum) + " (" + std::to_string(kPilotPerStratum) +
                                " in each of the " + std::to_string(kStrata) + " strata)");
  const std::uint64_t seed = seed_word(options.seed);
  // The frozen scheme is the fixed ion (ion_rotates false), whatever scheme
  // would have turned it: exactly the fixed ion of the conserving default.
  const bool frozen = options.rotation == RotationScheme::frozen;
  const bool rotates = options.ion_rotates && !frozen;
  SampledIon ion = sampled_ion_from(params, frozen ? RotationScheme::conserving : options.rotation, rotates,
                                    options.steps, options.gas_model, options.force_cutoff);
  // Set separately because sampled_ion_from takes no quadrupole switch; it must precede the
  // flights, which share this ion between threads.
  ion.nitrogen.quadrupole = options.quadrupole;

  SampledCrossSection result;
  result.radius = ion.radius;
  result.temperature = ion.temperature;
  result.precision = options.precision;
  result.ion_rotates = rotates;
  result.stepping = options.steps;
  result.force_cutoff = options.force_cutoff;
  result.gas_model = options.gas_model;
  result.quadrupole = options.gas_model != GasModel::one_site && options.quadrupole;
  for (int s = 0; s < kStrata; ++s) result.strata.push_back(StratumTally{stratum_of(s, ion.radius)});
  std::vector<std::vector<double>> values(kStrata);
  // The first round flies chunks 0 and 1 of every stratum, enough for a variance unless fewer than
  // two encounters leave the sphere.
  std::vector<std::int64_t> target(kStrata, kPilotPerStratum);

  const int threads = options.threads > 0 ? options.threads : omp_get_max_threads();
  for (;;) {
    // Chunk numbers carry on from the flown count: with 32 flown and a target of 80 the jobs are
    // chunks 2, 3 and 4, so no random stream is used twice.
    std::vector<Job> jobs;
    for (int s = 0; s < kStrata; ++s)
      for (std::int64_t c = result.strata[s].trajectories / kChunk; c < target[s] / kChunk; ++c)
        jobs.push_back(Job{s, c});
    std::vector<JobResult> done(jobs.size());
    std::exception_ptr first_error;
    std::mutex error_mutex;
    bool interrupted = false;
    const std::int64_t n_jobs = static_cast<std::int64_t>(jobs.size());
#pragma omp parallel num_threads(threads)
    {
      // Declared inside the parallel region, so each thread has its own buffers.
      EncounterScratch scratch;
#pragma omp for schedule(dynamic, 1)
      for (std::int64_t j = 0; j < n_jobs; ++j) {
        {
          std::lock_guard<std::mutex> lock(error_mutex);
          // An OpenMP loop cannot be left with break, so the remaining jobs are skipped one by
          // one.
          if (first_error || interrupted) continue;
        }
        // An exception must not leave the OpenMP loop body; it is stored here and rethrown after
        // the region.
        try {
          host_check_interrupt(host);
          const Job& job = jobs[static_cast<std::size_t>(j)];
          done[static_cast<std::size_t>(j)] = fly_chunk(ion, result.strata[job.stratum].stratum, seed, job, scratch);
        } catch (const HostError& error) {
          std::lock_guard<std::mutex> lock(error_mutex);
          if (error.identifier() == kInterruptIdentifier)
            interrupted = true;
          else if (!first_error)
            first_error = std::current_exception();
        } catch (...) {
          std::lock_guard<std::mutex> lock(error_mutex);
          if (!first_error) first_error = std::current_exception();
        }
      }
    }
    // An error takes precedence over an interrupt that arrived in the same round.
    if (first_error) std::rethrow_exception(first_error);
    // The chunks finished in this round are dropped: nothing in done has been merged, so counts
    // and estimate still agree with each other.
    if (interrupted) {
      result.end = SamplingEnd::interrupted;
      return result;  // the rounds completed so far
    }

    // Jobs are ordered by stratum and then chunk, so the values line up the same way however the
    // threads shared the work.
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      StratumTally& t = result.strata[static_cast<std::size_t>(jobs[j].stratum)];
      std::vector<double>& v = values[static_cast<std::size_t>(jobs[j].stratum)];
      v.insert(v.end(), done[j].values.begin(), done[j].values.end());
      t.trajectories += kChunk;
      t.budget_spent += done[j].budget_spent;
      t.steps += done[j].steps;
      result.trajectories += kChunk;
      result.budget_spent += done[j].budget_spent;
      result.steps += done[j].steps;
    }
    combine_strata(result, values);
    ++result.rounds;
    if (options.on_round) options.on_round(result);

    // A NaN relative error compares false, so an estimate that is not yet defined never counts as
    // converged.
    if (result.relative_error <= options.precision) {
      result.end = SamplingEnd::reached_precision;
      return result;
    }
    const std::int64_t room = options.max_trajectories - result.trajectories;
    // Only whole chunks are flown, so a limit that is no multiple of kChunk is undershot by up to
    // 15 trajectories.
    if (room < kChunk) {
      result.end = SamplingEnd::reached_limit;
      return result;
    }
    target = next_targets(result, options.precision, result.trajectories, room);
  }
}

}  // namespace quorvant
