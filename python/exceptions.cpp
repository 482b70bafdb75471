// The module's exception classes and how host errors become them.

#include "python/exceptions.hpp"

#include "quorvant/quorvant.hpp"

namespace py = pybind11;

namespace quorvant::python {

namespace {

// The classes live as long as the interpreter (a module is never unloaded).
PyObject* g_error = nullptr;
// All three pointers stay null until add_exceptions has run, and InputError is derived from Error,
// so Error must be created first.
PyObject* g_input_error = nullptr;
PyObject* g_interrupted = nullptr;

// Returns a new reference that the globals keep and never release. If Python cannot create the
// class, its pending error is thrown on as a C++ exception.
PyObject* new_class(const char* name, const char* doc, PyObject* bases) {
  PyObject* type = PyErr_NewExceptionWithDoc(name, doc, bases, nullptr);
  if (type == nullptr) throw py::error_already_set();
  return type;
}

// Calls the class with the message, so str(error) gives that text, then sets the attributes on
// this one instance. The error must be set in the interpreter before the throw, because
// error_already_set picks up the pending error when it is constructed.
[[noreturn]] void raise(PyObject* type, const std::string& message, const py::dict& attributes) {
  py::object error = py::reinterpret_borrow<py::object>(type)(message);
  for (const auto& [key, value] : attributes) py::setattr(error, key, value);
  PyErr_SetObject(type, error.ptr());
  throw py::error_already_set();
}

}  // namespace

void add_exceptions(py::module_& module) {
  g_error = new_class("quorvant.Error",
                      "A run or a file operation failed. Attributes: identifier, message, results (the finished "
                      "copies of a run that ended in an error, or None).",
                      PyExc_RuntimeError);
  // With both bases, a rejected input is caught by "except quorvant.Error" as well as by "except
  // ValueError".
  py::tuple input_bases = py::make_tuple(py::handle(g_error), py::handle(PyExc_ValueError));
  g_input_error = new_class("quorvant.InputError",
                            "An input was rejected before anything ran. Attributes: identifier, message, input (the "
                            "name of the input at fault, or None), results (None).",
                            input_bases.ptr());
  g_interrupted = new_class("quorvant.Interrupted",
                            "The run was stopped by Ctrl-C. Attribute results: the finished copies (the others "
                            "NaN), or None when none had finished.",
                            PyExc_KeyboardInterrupt);
  // The module gets references of its own, so rebinding quorvant.Error in Python does not change
  // the class raised here.
  module.attr("Error") = py::handle(g_error);
  module.attr("InputError") = py::handle(g_input_error);
  module.attr("Interrupted") = py::handle(g_interrupted);

  // Host errors outside a run (file reading) raise the same classes.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // Only HostError is caught below; another type leaves the lambda and pybind11 offers it to
      // its next translator.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const HostError& error) {
      try {
        raise_host_error(error);
      } catch (const py::error_already_set& set) {
        // error_already_set holds the error; put it back for the interpreter.
        const_cast<py::error_already_set&>(set).restore();
      }
    }
  });
}

// Returns the text between the marker and the next quote: "quorvant.run: input 'T' is missing"
// gives T. For "inputs 'a' and 'b'" only a is returned. A marker without a closing quote falls
// through to the next one.
std::string input_named_in(const std::string& message) {
  for (const char* marker : {"input '", "inputs '"}) {
    const std::size_t at = message.find(marker);
    if (at == std::string::npos) continue;
    const std::size_t start = at + std::char_traits<char>::length(marker);
    const std::size_t end = message.find('\'', start);
    if (end != std::string::npos) return message.substr(start, end - start);
  }
  return "";
}

// The identifier alone picks the class; one that is neither the interrupt nor the bad-input
// identifier becomes Error. The attribute input is set on InputError only.
void raise_host_error(const HostError& error, py::object results) {
  const std::string message = error.what();
  py::dict attributes;
  attributes["identifier"] = error.identifier();
  attributes["message"] = message;
  attributes["results"] = results;
  if (error.identifier() == kInterruptIdentifier) raise(g_interrupted, message, attributes);
  if (error.identifier() == kBadInputIdentifier) {
    const std::string input = input_named_in(message);
    attributes["input"] = input.empty() ? py::object(py::none()) : py::object(py::str(input));
    raise(g_input_error, message, attributes);
  }
  raise(g_error, message, attributes);
}

void raise_interrupted(const std::string& message, py::object results) {
  py::dict attributes;
  attributes["identifier"] = kInterruptIdentifier;
  attributes["message"] = message;
  attributes["results"] = results;
  raise(g_interrupted, message, attributes);
}

// The wording matters: input_named_in finds the name again by "input '" and the closing quote, and
// so fills the attribute input.
void raise_input_error(const std::string& source, const std::string& input, const std::string& what) {
  raise_host_error(HostError(kBadInputIdentifier, source + ": input '" + input + "' " + what));
}

}  // namespace quorvant::python
