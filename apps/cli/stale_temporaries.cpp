// Stale temporaries of an output removed, with a line for each.

#include "cli/stale_temporaries.hpp"

#include <cstdio>

#include "io/temporary_files.hpp"

namespace quorvant::cli {

void remove_stale_output_temporaries(const std::string& output_path) {
  if (output_path.empty()) return;
  for (const std::string& stale : remove_stale_temporaries(output_path)) {
    std::fprintf(stderr,
                 "quorvant: removed '%s', a temporary file of '%s' left by an earlier process that was killed\n",
                 stale.c_str(), output_path.c_str());
  }
}

}  // namespace quorvant::cli
