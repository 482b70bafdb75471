#pragma once
// Arrays handed to numpy without a copy: the numpy array owns the storage.

#include <pybind11/numpy.h>

#include <cstdint>
#include <vector>

#include "quorvant/parameters.hpp"

namespace quorvant::python {

// A Fortran-ordered numpy array that takes over a result array (allocated
// by PythonHost, freed with free_result_storage).
pybind11::array adopt_host_array(HostArray& array);

// A Fortran-ordered numpy array of extents dims that takes over values.
pybind11::array adopt_vector(std::vector<double>&& values, const std::vector<std::int64_t>& dims);

}  // namespace quorvant::python
