#pragma once
// Parameter files: the inputs of the entry function as one JSON object, for
// the command line and the tests.
//
// One JSON object with every input by its name. A scalar is a number (or
// [[x]]); a matrix is a list of rows, so a 1 x n row is [[a, b]] and an
// n x 1 column is [[a], [b]]; an empty matrix is {"size": [r, c]}. The
// strings "NaN", "Inf" and "-Inf" stand for non-finite values. The key
// "description" (a string) is allowed and ignored. The key "rotation" names
// the rotation scheme the study runs by (rotation_scheme_names,
// quorvant/simulation_options.hpp); the command line and the Python module
// run by it unless an option says otherwise, and a file without it runs
// their default (written). The MEX call does not read files and always runs
// the written scheme. The shapes each input may
// take are those of the input table (kInputs), except that the copies are
// not bounded: Particlevpar may have any number of rows and collisionguest
// any extents. Either may be left out; it is then sized for fix(threadc)
// copies (K x 3 and K x 1 zeros).
//
// Every failure of the reader raises a HostError with kBadInputIdentifier
// whose message names the file and, where one is at fault, the input.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quorvant/parameters.hpp"
#include "quorvant/simulation_options.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// A ParameterRecord whose array views point into its own storage. Moving it
// keeps the views valid; copying is not allowed (the views would dangle).
struct OwnedParameters {
  std::vector<std::vector<double>> storage;
  ParameterRecord record;
  std::string description;
  std::optional<RotationScheme> rotation;  // the file's "rotation"; none: the front end's default

  OwnedParameters() = default;
  OwnedParameters(const OwnedParameters&) = delete;
  OwnedParameters& operator=(const OwnedParameters&) = delete;
  OwnedParameters(OwnedParameters&&) = default;
  OwnedParameters& operator=(OwnedParameters&&) = default;
};

// A matrix as the parameter file holds it, column-major.
struct MatrixValue {
  std::int64_t rows = 0;
  std::int64_t cols = 0;
  std::vector<double> data;
};

// Parses parameter-file text; source names the file in messages.
OwnedParameters parse_parameters(const std::string& text, const std::string& source);
OwnedParameters read_parameter_file(const std::string& path);

// A deep copy of any record (its views may point anywhere).
OwnedParameters copy_parameters(const ParameterRecord& record, const std::string& description = "");

// Replaces the value of array input `name` of an owned record (the shape
// rules of the parameter file apply) or the value of scalar input `name`.
void set_matrix_input(OwnedParameters& owned, const std::string& name, MatrixValue value);
void set_scalar_input(OwnedParameters& owned, const std::string& name, double value);

std::string format_parameters(const ParameterRecord& record, const std::string& description = "");
// With the owned record's description and rotation scheme ("rotation" after
// "description", both only when set).
std::string format_parameters(const OwnedParameters& owned);
// Written to a temporary file beside path and renamed, so that path never
// holds a partial file.
void write_parameter_file(const std::string& path, const ParameterRecord& record, const std::string& description = "");
void write_parameter_file(const std::string& path, const OwnedParameters& owned);

// The text of a finite or non-finite number as the files hold it: 17
// significant digits, "NaN", "Inf" or "-Inf".
std::string format_number(double x);

}  // namespace quorvant
