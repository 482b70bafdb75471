#pragma once
// The errors of the parameter-file reader: each names the file (or the call)
// it comes from and, where one is at fault, the input.

#include <cstdint>
#include <string>

#include "quorvant/parameters.hpp"

namespace quorvant {

// Raises a HostError (kBadInputIdentifier) "<source>: input '<name>' <message>".
[[noreturn]] void fail_parameter(const std::string& source, const std::string& name, const std::string& message);

// The shapes an input may take in a parameter file: those of the input
// table, except that the copies are not bounded (the rows of Particlevpar
// and the extents of collisionguest; the module's bound is its host's).
ShapeRule parameter_file_shape(const InputSpec& input);

// Rejects extents that do not fit the input's parameter-file shape:
// "input 'x_x' must be <=150000x3 (it is 2x4)".
void check_parameter_shape(const InputSpec& input, std::int64_t rows, std::int64_t cols, const std::string& source);

}  // namespace quorvant
