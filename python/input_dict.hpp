#pragma once
// The inputs of a run from a Python mapping of input names to values, and
// back: a parameter record as a dict of numpy arrays and floats.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "quorvant/parameter_file.hpp"

namespace quorvant::python {

// Every input by its name: a number (a Python or numpy scalar) for a scalar
// input; for an array input a numpy array, nested lists or a number (1x1).
// A 1-D sequence is taken as a row where the input is a row, and as a column
// where it is a column. The key "description" (a string) is allowed and
// ignored; the key "rotation" names the study's rotation scheme
// (OwnedParameters::rotation), as in a parameter file. When `copies` is given, threadc, Particlevpar and collisionguest
// may be left out: the run is sized for that many copies.
// Every fault raises quorvant.InputError naming the input, with `source` (the
// function) at the start of the message.
OwnedParameters parameters_from_mapping(const pybind11::handle& params, std::optional<std::int64_t> copies,
                                        const std::string& source);

// A dict with every input by name, scalars as float and arrays as 2-D
// numpy arrays (Fortran order, copies of the record's values).
pybind11::dict parameters_to_dict(const ParameterRecord& record);

}  // namespace quorvant::python
