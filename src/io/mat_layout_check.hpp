#pragma once
// A check of a MAT-file's layout before the MAT library reads it.

#include <string>

namespace quorvant {

// Rejects a MAT-file whose element tags claim more bytes than there are, or
// whose arrays ask for more elements than their data could hold (the MAT
// library would allocate what the tags claim), and any file that is not a
// level-5 MAT-file. Failures raise a HostError (kBadInputIdentifier) that
// names the file.
void check_mat_layout(const std::string& path);

}  // namespace quorvant
