// Inputs from a Python mapping, checked by the rules of the parameter files.

#include "python/input_dict.hpp"

#include <pybind11/numpy.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/input_binding.hpp"
#include "io/owned_parameters.hpp"
#include "io/parameter_errors.hpp"
#include "python/exceptions.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/quorvant.hpp"
#include "runs/copy_batches.hpp"

namespace py = pybind11;

namespace quorvant::python {

namespace {

// The inputs that `copies` sizes.
bool sized_by_copies(std::string_view name) {
  // Asked only when copies is given and the input is absent; without copies these three are
  // required like the rest.
  return name == "threadc" || name == "Particlevpar" || name == "collisionguest";
}

// Completes a sentence that raise_input_error begins with the input's name. difflib returns at
// most one name here, and an empty list when nothing is close enough, in which case no suggestion
// is added.
std::string unknown_name_text(const std::string& name) {
  py::list names;
  for (const char* known : kInputNames) names.append(known);
  py::list close = py::module_::import("difflib").attr("get_close_matches")(name, names, 1);
  std::string text = "is not one of the " + std::to_string(kInputCount) + " inputs";
  if (!close.empty()) text += " (did you mean '" + close[0].cast<std::string>() + "'?)";
  return text;
}

// Turns one value into a matrix of doubles in column order: numpy reads it, its element type is
// checked, then its dimensions are mapped to rows and columns.
MatrixValue matrix_from_value(const py::handle& value, const InputSpec& input, const std::string& source) {
  if (value.is_none()) raise_input_error(source, input.name, "is None; give a number or an array");
  // Catches a bare string only. A list of strings passes here and is stopped by the test of the
  // element type below.
  if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value)) {
    raise_input_error(source, input.name, "is text; give a number or an array");
  }
  py::array raw;
  try {
    raw = py::module_::import("numpy").attr("asarray")(value);
  } catch (const py::error_already_set& error) {
    raise_input_error(source, input.name, std::string("cannot be read as numbers (") + error.what() + ")");
  }
  // The type is tested on the array as numpy read it, before the conversion to double: forcecast
  // would drop imaginary parts and turn True into 1 without an error.
  const char kind = raw.dtype().kind();
  if (kind == 'c') raise_input_error(source, input.name, "is complex; give real numbers");
  // As the parameter file: True and False are no numbers (T=True ran at 1 K).
  if (kind == 'b') raise_input_error(source, input.name, "is a truth value (True or False); give a number");
  // Floats and signed or unsigned integers of every width pass. A Python integer too large for 64
  // bits, such as 2**70, becomes an object array and is refused here.
  if (kind != 'f' && kind != 'i' && kind != 'u') {
    raise_input_error(source, input.name,
                      "cannot be read as numbers (it holds " + py::str(raw.dtype()).cast<std::string>() + ")");
  }
  // A copy only when the value is not already Fortran-ordered doubles.
  const py::array values = py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(raw);
  if (!values) throw py::error_already_set();
  MatrixValue m;
  const py::ssize_t ndim = values.ndim();
  if (ndim == 0) {
    m.rows = m.cols = 1;
  } else if (ndim == 1) {
    const std::int64_t n = values.shape(0);
    // A side counts as fixed at one only when its bound is 1 and it is not variable. Rows are
    // tested first, so for an input fixed at 1x1 the list [300] becomes one row of one value, and
    // three values become 1x3, which is left to the shape check.
    if (input.shape.rows.bound == 1 && !input.shape.rows.variable) {
      m.rows = 1;
      m.cols = n;
    } else if (input.shape.cols.bound == 1 && !input.shape.cols.variable) {
      m.rows = n;
      m.cols = 1;
    } else {
      raise_input_error(source, input.name,
                        "is a 1-D sequence of " + std::to_string(n) +
                            " values; it is neither a row nor a column input, so give a 2-D array (" +
                            "rows x columns)");
    }
  } else if (ndim == 2) {
    m.rows = values.shape(0);
    m.cols = values.shape(1);
  } else {
    raise_input_error(source, input.name, "has " + std::to_string(ndim) + " dimensions; at most 2 are allowed");
  }
  // The shape is checked before memory is taken for the copy.
  check_parameter_shape(input, m.rows, m.cols, source);
  m.data.resize(static_cast<std::size_t>(m.rows * m.cols));
  // One block copy is enough because the array is contiguous in Fortran order: a 2x3 input arrives
  // as column 1, column 2, column 3. An empty input has nothing to copy, and its pointers may be
  // null.
  if (!m.data.empty()) std::memcpy(m.data.data(), values.data(), m.data.size() * sizeof(double));
  return m;
}

// The scheme the key "rotation" names.
RotationScheme rotation_of(const py::handle& params, const std::string& source) {
  // Called only after the key was found; for an absent key this lookup would raise Python's
  // KeyError.
  const py::object value = params[py::str("rotation")];
  const std::string names = choice_list(rotation_scheme_names(), "'");
  if (!py::isinstance<py::str>(value))
    host_raise_error(kBadInputIdentifier, source + ": \"rotation\" must be the name of a rotation scheme, " + names);
  const std::string name = value.cast<std::string>();
  const std::optional<RotationScheme> scheme = rotation_scheme_from_name(name);
  if (!scheme)
    host_raise_error(kBadInputIdentifier, source + ": \"rotation\" must be " + names + " (it is '" + name + "')");
  return *scheme;
}

}  // namespace

// Works in two passes: over the keys given, to reject unknown names, then over the known inputs,
// to read them and find missing ones. In this order a misspelt key is reported as unknown, with a
// suggestion, and not as the absence of the right one.
OwnedParameters parameters_from_mapping(const py::handle& params, std::optional<std::int64_t> copies,
                                        const std::string& source) {
  // Any object with keys() is accepted; beyond that only __contains__ and item lookup are used.
  if (!py::isinstance<py::dict>(params) && !py::hasattr(params, "keys")) {
    host_raise_error(kBadInputIdentifier, source + ": the inputs must be a dict of input names to values");
  }
  if (copies && (*copies < 0 || *copies > kMaxCopies)) {
    host_raise_error(kBadInputIdentifier, source + ": copies must lie between 0 and " + std::to_string(kMaxCopies) +
                                              " (it is " + std::to_string(*copies) + ")");
  }
  const py::object keys = params.attr("keys")();
  for (const py::handle key : keys) {
    if (!py::isinstance<py::str>(key)) {
      host_raise_error(kBadInputIdentifier,
                       source + ": input names must be strings (got " + py::repr(key).cast<std::string>() + ")");
    }
    const std::string name = key.cast<std::string>();
    if (name == "description") {
      if (!py::isinstance<py::str>(params[key])) {
        host_raise_error(kBadInputIdentifier, source + ": \"description\" must be a string");
      }
      continue;
    }
    if (name == "rotation") continue;  // read below
    if (input_number(name) == 0) raise_input_error(source, name, unknown_name_text(name));
  }
  OwnedParameters owned;
  if (py::bool_(params.attr("__contains__")(py::str("rotation")))) owned.rotation = rotation_of(params, source);
  owned.storage.resize(kInputs.size());
  for (const InputSpec& input : kInputs) {
    const py::str key(input.name);
    const bool present = py::bool_(params.attr("__contains__")(key));
    if (!present) {
      // The input is left unset for size_batch. If it is given along with copies, it is still read
      // and checked like the others.
      if (copies && sized_by_copies(input.name)) continue;
      raise_input_error(source, input.name, "is missing");
    }
    store_input(owned, input, matrix_from_value(params[key], input, source));
  }
  // Runs last, once every input that was given has been stored.
  if (copies) size_batch(owned, *copies);
  return owned;
}

py::dict parameters_to_dict(const ParameterRecord& record) {
  py::dict params;
  for (const InputSpec& input : kInputs) {
    const ArrayView v = input_values(record, input);
    if (input.kind == InputKind::scalar) {
      params[input.name] = v.element(1);
      continue;
    }
    py::array_t<double, py::array::f_style> array({static_cast<py::ssize_t>(v.rows), static_cast<py::ssize_t>(v.cols)});
    // The numpy array owns its memory, so the dict stays valid after the record is gone. An empty
    // input keeps its shape, for example 0x3, without a copy.
    if (v.numel() > 0) std::memcpy(array.mutable_data(), v.data, static_cast<std::size_t>(v.numel()) * sizeof(double));
    params[input.name] = array;
  }
  return params;
}

}  // namespace quorvant::python
