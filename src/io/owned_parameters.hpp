#pragma once
// The storage of an OwnedParameters record, one entry per input.

#include "quorvant/parameter_file.hpp"

namespace quorvant {

// Keeps value (whose shape has been checked) in the owned record's storage
// and points the input's member at it; a scalar input takes its one value.
void store_input(OwnedParameters& owned, const InputSpec& input, MatrixValue value);

}  // namespace quorvant
