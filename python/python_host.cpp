// The host of a run started from Python.

#include "python/python_host.hpp"

#include <cstdlib>
#include <new>

namespace quorvant::python {

// Stops a run by throwing when it polls a set flag, and gives it malloc storage that
// free_result_storage can release without the host, so arrays may outlive it.
void PythonHost::check_interrupt() {
  if (interrupt_requested()) throw InterruptError("Quorvant: the run was interrupted");
}

double* PythonHost::allocate(std::size_t count) {
  // malloc(0) may return null, which would look like a failure, so a count of zero asks for one
  // double.
  void* p = std::malloc((count == 0 ? 1 : count) * sizeof(double));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<double*>(p);
}

void PythonHost::deallocate(double* data) noexcept { free_result_storage(data); }

void free_result_storage(void* data) noexcept { std::free(data); }

std::vector<std::string> PythonHost::lines() const {
  std::vector<std::string> lines = lines_.lines();
  for (std::string& line : lines) {
    if (!line.empty() && line.back() == '\n') line.pop_back();
  }
  return lines;
}

}  // namespace quorvant::python
