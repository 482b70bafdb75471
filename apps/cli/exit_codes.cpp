#include "cli/exit_codes.hpp"

#include <cstdio>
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

}  // namespace quorvant::cli
