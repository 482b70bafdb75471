// Runs of a span of the copies, as one batch per process.

#include "cli/span_run.hpp"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <exception>
#include <memory>

#include "cli/run_distribution.hpp"
#include "cli/run_report.hpp"
#include "numerics/fix_count.hpp"
#include "quorvant/quorvant.hpp"
#include "quorvant/result_file.hpp"
#include "runs/copy_batches.hpp"
#include "runs/progress.hpp"

namespace quorvant::cli {

namespace {

// The digits of a whole number and nothing else.
std::optional<std::int64_t> whole_number(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The batch's results into the plain run's inputs: rows 1..n of Particlevpar
// and elements 1..n of collisionguest; the others keep their values.
void place_batch(ParameterRecord& params, const ParameterRecord& batch) {
  const std::int64_t n = fix_count(batch.threadc);
  for (std::int64_t k = 1; k <= n; ++k) {
    for (std::int64_t c = 1; c <= 3; ++c) params.Particlevpar.at(k, c) = batch.Particlevpar.view().at(k, c);
    params.collisionguest.element(k) = batch.collisionguest.view().element(k);
  }
}

}  // namespace

CopySpan copies_option(const std::string& text, std::int64_t K) {
  if (text.empty()) return CopySpan{1, K};
  const std::size_t colon = text.find(':');
  const std::optional<std::int64_t> first = whole_number(text.substr(0, colon));
  const std::optional<std::int64_t> last = colon == std::string::npos ? first : whole_number(text.substr(colon + 1));
  if (!first || !last || *first < 1 || *last < *first) {
    host_raise_error(kBadInputIdentifier,
                     "--copies " + text + ": give the first and last copy as A:B with 1 <= A <= B");
  }
  if (*last > K) {
    host_raise_error(kBadInputIdentifier,
                     "--copies " + text + ": the inputs have " + std::to_string(K) + " copies (fix(threadc))");
  }
  return CopySpan{*first, *last};
}

int run_span(const RunOptions& options, std::optional<ResultFormat> format, OwnedParameters& inputs,
             ConsoleHost& console) {
  // Rejected inputs are rejected alike on every process, before any waits for another.
  check_preconditions(inputs.record);
  const CopySpan whole = copies_option(options.copies, fix_count(inputs.record.threadc));
  const std::int64_t track_every = options.no_tracks ? 0 : options.tracks_every;
  // A part records the inputs as they were before the run.
  std::optional<RunPart> part;
  if (!options.copies.empty()) {
    if (format == ResultFormat::mat) {
      host_raise_error(
          kBadInputIdentifier,
          "--copies writes a part for 'quorvant merge', which reads .json parts; name the result file .json");
    }
    part = RunPart{whole.first,
                   whole.last,
                   fix_count(inputs.record.threadc),
                   inputs_hash(inputs.record),
                   {},
                   format_parameters(inputs),
                   rotation_choice(options, inputs).source};
  }
  RunDistribution* distribution = options.distribution;
  const bool root = distribution == nullptr || distribution->is_root();
  const CopySpan mine = distribution != nullptr ? distribution->share(whole) : whole;
  OwnedParameters batch = copy_parameters(inputs.record, inputs.description);
  size_batch(batch, mine.count());
  // The copies keep the seeds of the plain run of all fix(threadc) copies.
  const CopyRange range{mine.first, compute_seed_base(inputs.record.seed, inputs.record.threadc), root, track_every};

  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  std::unique_ptr<ProgressHost> progress;
  if (root && !options.quiet && (options.progress || terminal)) {
    progress =
        std::make_unique<ProgressHost>(console, stderr, terminal, whole.count(), fix_count(inputs.record.ttotal));
  }
  HostServices& local = progress ? static_cast<HostServices&>(*progress) : console;
  HostServices& host = distribution != nullptr ? distribution->host(local, progress.get()) : local;
  ResultArrays results;
  std::exception_ptr failure;
  try {
    run_ion_copies(batch.record, host, results, range, simulation_options(options, inputs));
  } catch (const HostError&) {
    if (progress) progress->finish();
    if (distribution == nullptr && results.copy_finished.empty()) throw;  // nothing ran
    failure = std::current_exception();
  } catch (...) {
    if (progress) progress->finish();
    if (distribution != nullptr) distribution->abort_run(std::current_exception());
    throw;
  }
  // The processes of a job end together: an error on any one ends them all.
  if (distribution != nullptr && failure) distribution->abort_run(failure);
  if (distribution != nullptr) {
    bool writes = false;
    try {
      writes = distribution->gather(batch, results, local);
    } catch (...) {
      distribution->abort_run(std::current_exception());  // no memory for the whole results on the root
    }
    if (!writes) return kExitSuccess;
  }
  if (progress) progress->finish();

  const SummaryOptions summary_settings = summary_options(options, std::nan(""), inputs);
  if (part) return report_run(options, summary_settings, format, failure, batch.record, results, console, &*part);
  place_batch(inputs.record, batch.record);
  return report_run(options, summary_settings, format, failure, inputs.record, results, console);
}

}  // namespace quorvant::cli
