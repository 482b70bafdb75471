// The `sample` command: a study's zero-field cross section from encounters
// sampled on its interaction sphere, without the gas box.

#include "cli/sample_command.hpp"

#include <omp.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "cli/choice_option.hpp"
#include "cli/exit_codes.hpp"
#include "cli/precision_share.hpp"
#include "cli/signals.hpp"
#include "cli/stale_temporaries.hpp"
#include "io/atomic_write.hpp"
#include "io/output_folder.hpp"
#include "numerics/constants.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "runs/run_limits.hpp"
#include "sampling/sampled_report.hpp"

namespace quorvant::cli {

// Binds the command line to SampleOptions and turns the filled struct into one sampling run.
// add_sample_command hands CLI11 references to the fields, so the options object must outlive the
// parse; sample_command reads it afterwards. It checks the cheap inputs first, reads the study,
// translates the options into SamplingOptions and samples under the interrupt handlers. The result
// then goes to stdout, next to the result file, and last into the exit code. Exceptions not
// handled on the way end in report_failure.
CLI::App* add_sample_command(CLI::App& app, SampleOptions& options) {
  CLI::App* sample =
      app.add_subcommand("sample",
                         "Cross section at zero field from ion-gas encounters sampled on the interaction sphere of a "
                         "trajectory-method study, without the gas box (docs/sampled_encounters.md)");
  sample->add_option("PARAMS.json", options.params_path, "Parameter file of the study ('quorvant prepare' writes one)")
      ->required();
  sample
      ->add_option("--precision", options.precision,
                   "Target relative standard error of the cross section, such as 1% or 0.01")
      ->capture_default_str();
  // The smallest limit accepted is kStrata times kPilotPerStratum, so the limit cannot fall below
  // that product; the largest is 2^40, about 1.1e12. The casts give both bounds the field's 64-bit
  // type.
  sample
      ->add_option("--max-trajectories", options.max_trajectories,
                   "Stop at this many trajectories even if the precision is not reached")
      ->check(CLI::Range(static_cast<std::int64_t>(kStrata * kPilotPerStratum), static_cast<std::int64_t>(1) << 40))
      ->capture_default_str();
  // The range applies to a value given by the user. The field's default of 0 lies outside it on
  // purpose and stands for "not given".
  sample
      ->add_option("-t,--threads", options.threads,
                   "Number of threads, 1 to " + std::to_string(kMaxThreads) +
                       " (default: the OpenMP runtime's choice); the result does not depend on it")
      ->check(CLI::Range(1, kMaxThreads));
  sample->add_option("--seed", options.seed,
                     "Seed of the sampled trajectories, a whole number (default: the study's 'seed')");
  sample
      ->add_option("--rotation", options.rotation,
                   "Rotation scheme of the ion during an encounter, " + choice_list(rotation_scheme_names()) +
                       "; frozen keeps the ion's orientation fixed (no rotation, no exchange of rotational energy), "
                       "as fixed-ion trajectory calculations do (default: the parameter file's \"rotation\", else "
                       "conserving: the ion rotates freely at the gas temperature)")
      ->check(choice_check(rotation_scheme_names(), rotation_scheme_from_name));
  sample->add_flag("--fixed-orientation", options.fixed_orientation,
                   "The same as --rotation frozen, whatever scheme is chosen otherwise");
  sample
      ->add_option("--steps", options.steps,
                   "Integration of an encounter, " + choice_list(encounter_steps_names()) +
                       ": adaptive lengthens the study's step far from the atoms, fixed takes the study's step "
                       "throughout with the box's own scheme")
      ->check(choice_check(encounter_steps_names(), encounter_steps_from_name))
      ->capture_default_str();
  sample
      ->add_option("--gas-model", options.gas_model,
                   "The gas molecule, " + choice_list(gas_model_names()) +
                       ": one-site is the study's own force field, two-site is nitrogen as two N sites with its "
                       "quadrupole, the study's Lennard-Jones values on each site (for a study in N2); two-site-mean "
                       "holds it in "
                       "three perpendicular orientations and averages them, as fixed-ion calculations of the field do")
      ->check(choice_check(gas_model_names(), gas_model_from_name))
      ->capture_default_str();
  sample->add_flag("--no-quadrupole", options.no_quadrupole,
                   "With a two-site gas model: leave the molecule's quadrupole charges out (to measure their share)");
  // The value is in angstrom here and is converted to metres in sample_command.
  sample
      ->add_option("--force-cutoff", options.force_cutoff,
                   "Cut the force field off at this radius, A: the Lennard-Jones term of the atoms within it only, "
                   "the dipole term of far parts of the ion from their charges (docs/force_cutoff.md); 0, the "
                   "default, is the exact field")
      ->check(CLI::Range(0.0, 1e6))
      ->capture_default_str();
  // With "none" neither print in sample_command matches, so stdout gets no summary while --output
  // still writes its record.
  sample->add_option("--summary", options.summary, "Form of the summary on stdout: text, json or none")
      ->check(CLI::IsMember({"text", "json", "none"}))
      ->capture_default_str();
  sample->add_option("-o,--output", options.output_path, "Write the result record as JSON to this file");
  sample->add_flag("-q,--quiet", options.quiet, "No progress lines on stderr");
  return sample;
}

// Returns the process exit code. The order of the steps matters: whatever can be rejected cheaply
// is rejected before the sampling starts.
int sample_command(const SampleOptions& options) {
  try {
    const double precision = precision_share(options.precision);
    // NaN marks a text that gives no usable share. It has to be tested with isnan, because NaN
    // compares unequal even to itself.
    if (std::isnan(precision)) {
      std::fprintf(stderr, "quorvant: --precision %s: give a share between 0 and 1, such as 1%% or 0.01\n",
                   options.precision.c_str());
      return kExitBadInput;
    }
    // Checked before the sampling, so that an unusable output folder is reported at once and not
    // after a long run.
    if (!options.output_path.empty()) check_output_folder(options.output_path, "result file");
    // Needs no guard of its own: an empty path returns at once.
    remove_stale_output_temporaries(options.output_path);
    const OwnedParameters inputs = read_parameter_file(options.params_path);

    SamplingOptions sampling;
    sampling.precision = precision;
    sampling.max_trajectories = options.max_trajectories;
    sampling.threads = options.threads;
    // A seed of 0 counts as given; a negative one, such as the default -1, selects the study's
    // seed.
    sampling.seed = options.seed >= 0 ? options.seed : inputs.record.seed;
    // Stays empty without --rotation, so that choose_rotation can tell a scheme the user asked for
    // from one it has to take from the file or from the fallback, conserving.
    std::optional<RotationScheme> rotation;
    if (!options.rotation.empty())
      rotation = chosen(rotation_scheme_from_name, options.rotation, "--rotation", rotation_scheme_names());
    sampling.rotation = choose_rotation(rotation, inputs.rotation, RotationScheme::conserving).scheme;
    // Passed beside the scheme, not merged into it: sampling.rotation keeps the chosen scheme even
    // when --fixed-orientation stops the ion from rotating.
    sampling.ion_rotates = !options.fixed_orientation;
    sampling.steps = chosen(encounter_steps_from_name, options.steps, "--steps", encounter_steps_names());
    // Angstrom to metres: 12 becomes 1.2e-9. The 0 that means the exact field stays 0.
    sampling.force_cutoff = options.force_cutoff * kAngstrom;
    sampling.gas_model = chosen(gas_model_from_name, options.gas_model, "--gas-model", gas_model_names());
    sampling.quadrupole = !options.no_quadrupole;
    // With --quiet the callback is left unset, so no round is reported.
    if (!options.quiet)
      sampling.on_round = [](const SampledCrossSection& r) {
        // Cross sections are held in m^2 and printed in A^2, hence 1e20: 1.5e-18 m^2 shows as 150.
        // The relative error is a share, so 0.0123 shows as 1.23%.
        std::fprintf(stderr, "quorvant: round %d: %lld trajectories, %.5g +/- %.2g A^2 (%.2f%%)\n", r.rounds,
                     static_cast<long long>(r.trajectories), r.cross_section * 1e20, r.standard_error * 1e20,
                     100 * r.relative_error);
      };

    ConsoleHost console(nullptr, false);
    // From here on the first Ctrl-C or SIGTERM only asks for a stop, which lets the results so far
    // be reported; a second signal of the same kind ends the program.
    install_interrupt_handlers();
    SampledCrossSection result;
    // invalid_argument is caught here, ahead of the general handler below, so that the message
    // names the parameter file and the exit code is that of bad input.
    try {
      result = sample_cross_section(inputs.record, sampling, console);
    } catch (const std::invalid_argument& error) {
      std::fprintf(stderr, "quorvant: %s: %s\n", options.params_path.c_str(), error.what());
      return kExitBadInput;
    }

    if (options.summary == "text") std::fputs(sampled_summary_text(result).c_str(), stdout);
    if (options.summary == "json") std::printf("%s\n", sampled_summary_json(result).dump(2).c_str());
    if (!options.output_path.empty()) {
      // The file holds the same record as the JSON summary plus the parameter path as the user
      // typed it.
      nlohmann::json record = sampled_summary_json(result);
      record["parameters"] = options.params_path;
      write_text_atomically(options.output_path, record.dump(2) + "\n");
    }
    // Checked before the interrupt below, so a failure to finish stdout decides the exit code even
    // for an interrupted run.
    if (finish_standard_output(kExitSuccess) != kExitSuccess) return kExitHostError;
    // An interrupted run has already printed its summary and written its file above. Only the exit
    // code differs: 128 plus the signal number, 130 for SIGINT.
    if (result.end == SamplingEnd::interrupted) {
      const int signal_number = ConsoleHost::interrupt_signal();
      std::fprintf(stderr, "quorvant: interrupted by signal %d; the summary holds the rounds completed before it\n",
                   signal_number);
      return interrupt_exit_code(signal_number);
    }
    return kExitSuccess;
  } catch (const std::exception& error) {
    return report_failure(error);
  }
}

}  // namespace quorvant::cli
