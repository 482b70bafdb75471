#pragma once
// Reading a whole file into memory.

#include <string>

namespace quorvant {

// The bytes of the file at path. Raises a HostError (kBadInputIdentifier)
// "<path>: <cannot_open>" when the file cannot be opened, and "<path>: cannot
// read the file" when reading it fails.
std::string read_whole_file(const std::string& path, const std::string& cannot_open = "cannot open the file");

}  // namespace quorvant
