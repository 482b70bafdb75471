#pragma once
// Host services: the only three ways the simulation reaches whatever hosts it
// (the command line, the MEX binding, a test). Every implementation must be
// safe to call from several threads at once.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvant {

// A host error ends the whole call of the entry function. It carries an
// identifier (for example "EMLRT:runTime:WrongNumberOfInputs") and a message.
class HostError : public std::runtime_error {
 public:
  HostError(std::string identifier, const std::string& message)
      : std::runtime_error(message), identifier_(std::move(identifier)) {}
  const std::string& identifier() const { return identifier_; }

 private:
  std::string identifier_;
};

// Raised by check_interrupt when the user asked to stop.
inline constexpr const char* kInterruptIdentifier = "quorvant:interrupted";
class InterruptError : public HostError {
 public:
  explicit InterruptError(const std::string& message = "Quorvant: the run was interrupted")
      : HostError(kInterruptIdentifier, message) {}
};

class HostServices {
 public:
  virtual ~HostServices() = default;
  // Shows one whole formatted line (the text includes its newline). Lines
  // from different threads never interleave.
  virtual void print_line(std::string_view text) = 0;
  // Returns normally, or throws InterruptError when an interrupt is pending.
  virtual void check_interrupt() = 0;
  // Storage for result arrays; a host may hand it over to its own arrays.
  virtual double* allocate(std::size_t count);
  virtual void deallocate(double* data) noexcept;
  // Called by the parallel loop after every flight step of a copy (step
  // 1..S) and once with step = 0 when the copy has finished; for progress
  // displays. Must be cheap and thread-safe; the default does nothing.
  virtual void report_progress(double copy, double step) noexcept {
    (void)copy;
    (void)step;
  }
  // The lines this thread prints from now on belong to copy `copy` (0: the
  // serial prologue before the loop). Called on the thread that runs the
  // copy, before its first line; lets a host order the lines of its copies.
  virtual void begin_copy(double copy) noexcept { (void)copy; }
};

// printf-style formatting of one line, sent through host.print_line.
void host_print(HostServices& host, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void host_check_interrupt(HostServices& host) { host.check_interrupt(); }
// Throws HostError(identifier, message); never returns.
[[noreturn]] void host_raise_error(const std::string& identifier, const std::string& message);

}  // namespace quorvant
