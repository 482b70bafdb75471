#pragma once
// The errors of the file readers and writers; each message starts with the
// file (or the call) at fault.

#include <string>

namespace quorvant {

// A file that cannot be read as what it should be: a HostError
// (kBadInputIdentifier) "<path>: <what>".
[[noreturn]] void reject_file(const std::string& path, const std::string& what);

// A file that cannot be written: a HostError ("quorvant:fileError")
// "<path>: <what>".
[[noreturn]] void file_error(const std::string& path, const std::string& what);

}  // namespace quorvant
