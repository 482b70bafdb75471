#pragma once
// A file name from Python: a str or any os.PathLike (pathlib.Path).

#include <pybind11/pybind11.h>

#include <string>

namespace quorvant::python {

inline std::string path_text(const pybind11::handle& path) {
  return pybind11::module_::import("os").attr("fspath")(path).cast<std::string>();
}

}  // namespace quorvant::python
