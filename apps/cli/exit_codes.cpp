/*
 * Settles the exit code of a command: report_failure picks it from the dynamic type and identifier
 * of a caught exception, and finish_standard_output afterwards overrides a success when buffered
 * output could not be written.
 */
#include "cli/exit_codes.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant::cli {

int report_failure(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    std::fprintf(stderr, "quorvant: out of memory\n");
    return kExitHostError;
  }
  std::fprintf(stderr, "quorvant: %s\n", error.what());
  const auto* host_error = dynamic_cast<const HostError*>(&error);
  return host_error != nullptr && host_error->identifier() == kBadInputIdentifier ? kExitBadInput : kExitHostError;
}

int finish_standard_output(int exit_code) {
  // Cleared because a successful call need not reset errno, and an older value would be printed as
  // the reason.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::ferror(stdout) == 0) return exit_code;
  // A failed write earlier leaves the error flag, and perhaps no errno now.
  std::fprintf(stderr, "quorvant: cannot write to standard output (%s)\n",
               error != 0 ? std::strerror(error) : "a write to it failed");
  std::clearerr(stdout);  // reported once
  return exit_code == kExitSuccess ? kExitHostError : exit_code;
}

}  // namespace quorvant::cli
