#pragma once
// Checks of the argument arrays of one call and their hand-over to the
// entry function as views (no copies). Host-independent: the MEX binding
// describes its host arrays with InputDescriptor, and a plain program can
// drive the same checks with arrays of its own.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quorvant/parameters.hpp"

namespace quorvant::mexrt {

// Identifiers of the errors raised by the checks.
inline constexpr const char* kWrongNumberOfInputsIdentifier = "EMLRT:runTime:WrongNumberOfInputs";
inline constexpr const char* kComplexInputIdentifier = "Quorvant:input:complex";
inline constexpr const char* kInputClassIdentifier = "Quorvant:input:wrongClass";
inline constexpr const char* kInputSizeIdentifier = "Quorvant:input:wrongSize";

// What the checks need to know about one argument array.
struct InputDescriptor {
  std::string class_name = "double";  // the host's class name
  bool is_complex = false;
  bool is_sparse = false;
  std::vector<std::int64_t> dims;  // the extents, at least two
  double* data = nullptr;          // real elements, column-major (used when the checks pass)
};

// Checks the inputs in input order (real, class double, full, size) and
// raises a HostError naming the first argument that fails; the shapes are
// those of the input table (kInputs). When all pass, fills params: scalars
// by value, arrays as views of the descriptors' data.
// Inputs 19 (Particlevpar) and 20 (collisionguest) become writable views:
// the entry function writes results 1 and 2 into them.
void check_and_bind_inputs(std::span<const InputDescriptor> inputs, ParameterRecord& params);

}  // namespace quorvant::mexrt
