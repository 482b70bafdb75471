// Handing arrays to numpy without a copy.

#include "python/numpy_arrays.hpp"

#include "python/python_host.hpp"

namespace py = pybind11;

namespace quorvant::python {

namespace {

// Wraps column-major double storage as numpy arrays whose base object is a capsule, so the buffer
// is freed once nothing in Python refers to it. Strides are in bytes and grow from the first axis:
// shape (3, 4) gives 8 and 24.
std::vector<py::ssize_t> fortran_strides(const std::vector<py::ssize_t>& shape) {
  std::vector<py::ssize_t> strides(shape.size());
  py::ssize_t stride = sizeof(double);
  for (std::size_t i = 0; i < shape.size(); ++i) {
    strides[i] = stride;
    stride *= shape[i];
  }
  return strides;
}

std::vector<py::ssize_t> shape_of(const std::vector<std::int64_t>& dims) {
  return std::vector<py::ssize_t>(dims.begin(), dims.end());
}

}  // namespace

py::array adopt_host_array(HostArray& array) {
  const std::vector<py::ssize_t> shape = shape_of(array.dims());
  double* data = array.release();
  py::capsule owner(data, [](void* p) { free_result_storage(p); });
  return py::array_t<double>(shape, fortran_strides(shape), data, owner);
}

py::array adopt_vector(std::vector<double>&& values, const std::vector<std::int64_t>& dims) {
  auto* kept = new std::vector<double>(std::move(values));
  // An empty vector may have a null data(), so room for one element gives numpy a real pointer
  // even when an extent is zero.
  if (kept->empty()) kept->reserve(1);
  py::capsule owner(kept, [](void* p) { delete static_cast<std::vector<double>*>(p); });
  const std::vector<py::ssize_t> shape = shape_of(dims);
  return py::array_t<double>(shape, fortran_strides(shape), kept->data(), owner);
}

}  // namespace quorvant::python
