// The `run` command: inputs from a parameter file (or the default example),
// one simulation on the console, results to a file.

#include "run_command.hpp"

#include <omp.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>

#include "default_example.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "signals.hpp"

namespace quorvant::cli {

// Declares the run subcommand and carries it out. CLI11 writes into options while it parses, so
// that object must outlive the parse. A missing parameter file or a thread count below 1 already
// fails there, which leaves 0 to mean that the option was not given. run_command then loads the
// inputs, runs the simulation and writes the output if asked, turning the exceptions it catches
// into a line on stderr and an exit code.
CLI::App* add_run_command(CLI::App& app, RunOptions& options) {
  CLI::App* run = app.add_subcommand("run", "Run the simulation and print its console lines");
  run->add_option("PARAMS.json", options.params_path,
                  "Parameter file: one JSON object with the 53 inputs (default: the built-in example)")
      ->check(CLI::ExistingFile);
  run->add_option("-o,--output", options.output_path, "Write the console lines and the 7 results to this JSON file");
  run->add_option("-t,--threads", options.threads, "Number of threads (default: the OpenMP runtime's choice)")
      ->check(CLI::PositiveNumber);
  return run;
}

int run_command(const RunOptions& options) {
  try {
    OwnedParameters inputs = options.params_path.empty()
                                 ? parse_parameters(default_example_json(), kDefaultExampleName)
                                 : read_parameter_file(options.params_path);
    // Must come before Quorvant, since it sets the thread count only for parallel regions that
    // start later.
    if (options.threads > 0) omp_set_num_threads(options.threads);

    ConsoleHost host(stdout, !options.output_path.empty());
    install_interrupt_handlers();
    ResultArrays results;
    Quorvant(inputs.record, host, results);
    // Reached only when Quorvant returns normally, so an interrupted or failed run leaves no
    // result file.
    if (!options.output_path.empty()) write_result_file(options.output_path, inputs.record, results, host.lines());
    return kExitSuccess;
  } catch (const InterruptError&) {
    const int signal_number = ConsoleHost::interrupt_signal();
    std::fprintf(stderr, "quorvant: interrupted by signal %d; the run was stopped and no results were written\n",
                 signal_number);
    return interrupt_exit_code(signal_number);
  } catch (const HostError& error) {
    std::fprintf(stderr, "quorvant: %s\n", error.what());
    // The identifier alone separates bad input, exit code 2, from the other host errors, exit code
    // 1.
    return error.identifier() == kBadInputIdentifier ? kExitBadInput : kExitHostError;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "quorvant: out of memory\n");
    return kExitHostError;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quorvant: %s\n", error.what());
    return kExitHostError;
  }
}

}  // namespace quorvant::cli
