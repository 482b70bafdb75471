#pragma once
// Stale temporary files of an output, left by an earlier process that was
// killed while it wrote the same file.

#include <string>

namespace quorvant::cli {

// Removes the stale temporaries of output_path (remove_stale_temporaries)
// and says so on stderr, one line each.
void remove_stale_output_temporaries(const std::string& output_path);

}  // namespace quorvant::cli
