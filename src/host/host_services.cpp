// Host services shared by every host: line formatting and default storage.

#include "quorvant/host.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace quorvant {

double* HostServices::allocate(std::size_t count) {
  // malloc(0) may return null, which the next line would take for a failure, so a count of 0 asks
  // for one double.
  void* p = std::malloc((count == 0 ? 1 : count) * sizeof(double));
  if (p == nullptr) throw std::bad_alloc();
  return static_cast<double*>(p);
}

void HostServices::deallocate(double* data) noexcept { std::free(data); }

void host_print(HostServices& host, const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf consumes args, so the second pass needs its own copy, taken beforehand and
  // ended on every path.
  va_copy(again, args);
  const int needed = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (needed < 0) {
    va_end(again);
    return;
  }
  // needed leaves out the terminator, hence the strict comparison: 511 characters fit in small,
  // 512 take the longer path.
  if (static_cast<std::size_t>(needed) < sizeof small) {
    va_end(again);
    host.print_line(std::string_view(small, static_cast<std::size_t>(needed)));
    return;
  }
  // The extra character makes room for vsnprintf's terminator; the later resize drops it.
  std::string text(static_cast<std::size_t>(needed) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.resize(static_cast<std::size_t>(needed));
  host.print_line(text);
}

void host_raise_error(const std::string& identifier, const std::string& message) {
  throw HostError(identifier, message);
}

}  // namespace quorvant
