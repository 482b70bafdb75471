#pragma once
// Output files are checked before any work: a missing or unwritable folder is
// found before a run, not after it.

#include <optional>
#include <string>

#include "io/result_format.hpp"

namespace quorvant {

// Raises a bad-input HostError when the folder that would hold path does not
// exist, is no folder or cannot be written, or when path itself is a folder
// or some other thing than a plain file (or a link); what names the file in
// the message ("result file").
void check_output_folder(const std::string& path, const std::string& what);

// The format of the result file path, its folder checked as above; nullopt,
// with the message printed on stderr, when its name ends in neither .json
// nor .mat.
std::optional<ResultFormat> checked_result_file_format(const std::string& path);

}  // namespace quorvant
