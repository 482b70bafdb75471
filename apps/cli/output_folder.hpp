#pragma once
// Output files are checked before any work: a missing or unwritable folder is
// found before a run, not after it.

#include <string>

namespace quorvant::cli {

// Raises a bad-input HostError when the folder that would hold path does not
// exist, is no folder or cannot be written, or when path itself is a folder
// or some other thing than a plain file (or a link); what names the file in
// the message ("result file").
void check_output_folder(const std::string& path, const std::string& what);

}  // namespace quorvant::cli
