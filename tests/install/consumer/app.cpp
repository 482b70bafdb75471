// A program built against the installed package: runs a parameter file with
// two copies of 300 steps, checks that the ion drifted along the field and
// met the gas, and writes the inputs it ran and its results.
//
//   app PARAMS.json RAN.json RESULTS.json

#include <cstdint>
#include <cstdio>
#include <vector>

#include <quorvant/console_host.hpp>
#include <quorvant/parameter_file.hpp>
#include <quorvant/quorvant.hpp>
#include <quorvant/result_file.hpp>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PARAMS.json RAN.json RESULTS.json\n", argv[0]);
    return 2;
  }
  try {
    quorvant::OwnedParameters params = quorvant::read_parameter_file(argv[1]);
    quorvant::set_scalar_input(params, "threadc", 2);
    quorvant::set_scalar_input(params, "ttotal", 300);
    quorvant::set_matrix_input(params, "Particlevpar", {2, 3, std::vector<double>(6, 0.0)});
    quorvant::set_matrix_input(params, "collisionguest", {2, 1, {0.0, 0.0}});
    quorvant::write_parameter_file(argv[2], params.record, "two copies of 300 steps");

    quorvant::ConsoleHost host(nullptr);
    quorvant::ResultArrays results;
    // As the command line runs it: with the orientation and encounter records.
    quorvant::SimulationOptions options;
    options.record_orientation = true;
    options.record_encounters = true;
    quorvant::Quorvant(params.record, host, results, options);
    quorvant::write_result_file(argv[3], params.record, results, host.lines_in_copy_order());

    // Particlevpar: each copy's mean velocity (K x 3); the field is along +x.
    auto& velocity = params.record.Particlevpar;
    auto& collisions = params.record.collisionguest;
    const double drift = (velocity.at(1, 1) + velocity.at(2, 1)) / 2;
    if (results.copy_finished != std::vector<std::uint8_t>{1, 1} || !(drift > 0) || !(collisions.element(1) > 0) ||
        !(collisions.element(2) > 0)) {
      std::fprintf(stderr, "unexpected results: drift %g m/s, collisions %g and %g\n", drift, collisions.element(1),
                   collisions.element(2));
      return 1;
    }
    std::printf("drift %.6g m/s along the field, %g and %g collisions\n", drift, collisions.element(1),
                collisions.element(2));
  } catch (const quorvant::HostError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
