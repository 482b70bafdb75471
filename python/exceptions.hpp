#pragma once
// The module's exceptions:
//   quorvant.Error (RuntimeError): identifier, message, results (the finished
//     copies of a run that ended in an error, else None);
//   quorvant.InputError (Error, ValueError): a rejected input, also `input`,
//     the name of the input at fault (None when no one input is);
//   quorvant.Interrupted (KeyboardInterrupt): a run stopped by Ctrl-C, with
//     `results`, the finished copies (None when none had finished).

#include <pybind11/pybind11.h>

#include <string>

#include "quorvant/host.hpp"

namespace quorvant::python {

// Creates the classes and adds them to the module.
void add_exceptions(pybind11::module_& module);

// The input a message names ("input 'T' ..."), empty for none.
std::string input_named_in(const std::string& message);

// Sets the Python error for a host error and throws error_already_set.
[[noreturn]] void raise_host_error(const HostError& error, pybind11::object results = pybind11::none());
[[noreturn]] void raise_interrupted(const std::string& message, pybind11::object results);

// A rejected input named by the caller (source: the function, "quorvant.run").
[[noreturn]] void raise_input_error(const std::string& source, const std::string& input, const std::string& what);

}  // namespace quorvant::python
