// Argument checks and views, in input order; the first failing check names
// the argument at fault.

#include "mex/input_check.hpp"

#include <sstream>
#include <string>

#include "driver/input_binding.hpp"
#include "driver/input_shape.hpp"
#include "quorvant/host.hpp"

namespace quorvant::mexrt {

namespace {

// Validates the argument descriptors of a call and binds them to the parameter record in two
// passes. check_and_bind_inputs first runs check_one on each descriptor against its shape from
// kInputs; a failure leaves through reject, which raises the host error. Binding starts only after
// the last check, so a rejected call leaves params untouched.
std::string argument_text(int input) {
  std::ostringstream text;
  // Input numbers count from 1, the name table from 0: input 19 reads element 18.
  text << "input " << input << " '" << kInputNames[static_cast<std::size_t>(input - 1)] << "'";
  return text.str();
}

std::string dims_text(const std::vector<std::int64_t>& dims) {
  if (dims.empty()) return "without extents";
  std::ostringstream text;
  for (std::size_t i = 0; i < dims.size(); ++i) text << (i == 0 ? "" : "x") << dims[i];
  return text.str();
}

[[noreturn]] void reject(const char* identifier, int input, const std::string& what) {
  std::ostringstream text;
  text << "Quorvant: " << argument_text(input) << " " << what;
  host_raise_error(identifier, text.str());
}

// The extents beyond the second must all be 1.
bool size_fits(const std::vector<std::int64_t>& dims, const ShapeRule& rule) {
  // check_one and the binding loop read dims[0] and dims[1] without a test of their own and rely
  // on this one.
  if (dims.size() < 2) return false;
  // Extents 3, 1, 1 go on to the shape rule as 3 by 1, while 3, 1, 2 fail here.
  for (std::size_t i = 2; i < dims.size(); ++i)
    if (dims[i] != 1) return false;
  return fits_shape(rule, dims[0], dims[1]);
}

void check_one(int input, const InputDescriptor& d, const ShapeRule& rule) {
  if (d.is_complex) reject(kComplexInputIdentifier, input, "must be real, not complex.");
  if (d.class_name != "double") {
    reject(kInputClassIdentifier, input, "must be of class double; it is of class " + d.class_name + ".");
  }
  if (d.is_sparse) reject(kInputClassIdentifier, input, "must be a full double array, not a sparse one.");
  if (!size_fits(d.dims, rule)) {
    reject(kInputSizeIdentifier, input,
           "must be of size " + shape_rule_text(rule) + "; it is " + dims_text(d.dims) + ".");
  }
  // An empty array that fits its shape may come without storage; a null pointer is an error only
  // when there are elements to read.
  if (d.dims[0] * d.dims[1] > 0 && d.data == nullptr) reject(kInputClassIdentifier, input, "has no element storage.");
}

}  // namespace

void check_and_bind_inputs(std::span<const InputDescriptor> inputs, ParameterRecord& params) {
  if (inputs.size() != static_cast<std::size_t>(kInputCount)) {
    std::ostringstream text;
    text << "Quorvant: " << kInputCount << " inputs are required; " << inputs.size() << " were given.";
    host_raise_error(kWrongNumberOfInputsIdentifier, text.str());
  }
  for (int input = 1; input <= kInputCount; ++input) {
    check_one(input, inputs[static_cast<std::size_t>(input - 1)], kInputs[static_cast<std::size_t>(input - 1)].shape);
  }
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    const InputDescriptor& d = inputs[i];
    bind_input(params, kInputs[i], d.data, d.dims[0], d.dims[1]);
  }
}

}  // namespace quorvant::mexrt
