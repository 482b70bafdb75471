// The errors of the file readers and writers.

#include "io/file_errors.hpp"

#include "quorvant/quorvant.hpp"

namespace quorvant {

void reject_file(const std::string& path, const std::string& what) {
  host_raise_error(kBadInputIdentifier, path + ": " + what);
}

void file_error(const std::string& path, const std::string& what) {
  host_raise_error("quorvant:fileError", path + ": " + what);
}

}  // namespace quorvant
