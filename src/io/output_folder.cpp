// The folder of an output file, checked before the work starts.

#include "io/output_folder.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

// Tests the folder first and the target path after it, and raises a bad-input error at the first
// fault found. The folder must exist, then be a folder, then be writable, so the message names the
// most basic fault. checked_result_file_format judges the file name before that: an unknown ending
// gives nullopt and no folder is looked at, while a folder fault leaves as an error.
void check_output_folder(const std::string& path, const std::string& what) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(path).parent_path();
  // A bare name such as "out.json" has an empty parent path, which stands for the current folder.
  if (folder.empty()) folder = ".";
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (!fs::exists(status)) {
    host_raise_error(kBadInputIdentifier, "cannot write the " + what + " '" + path + "': the folder '" +
                                              folder.string() + "' does not exist");
  }
  if (!fs::is_directory(status)) {
    host_raise_error(kBadInputIdentifier,
                     "cannot write the " + what + " '" + path + "': '" + folder.string() + "' is not a folder");
  }
  if (::access(folder.c_str(), W_OK) != 0) {
    host_raise_error(kBadInputIdentifier, "cannot write the " + what + " '" + path + "': the folder '" +
                                              folder.string() + "' is not writable");
  }
  // The file is written beside its path and renamed onto it, which only
  // replaces a file.
  const fs::file_status target = fs::symlink_status(path, ec);
  if (fs::is_directory(target)) {
    host_raise_error(kBadInputIdentifier, "cannot write the " + what + " '" + path + "': it is a folder");
  }
  // A new file has a status too (not found), which is neither regular nor a link, so without the
  // exists test each new file would be refused.
  if (fs::exists(target) && !fs::is_regular_file(target) && !fs::is_symlink(target)) {
    host_raise_error(kBadInputIdentifier, "cannot write the " + what + " '" + path + "': it is no plain file");
  }
}

std::optional<ResultFormat> checked_result_file_format(const std::string& path) {
  const std::optional<ResultFormat> format = result_format_for(path);
  if (!format) {
    std::fprintf(stderr,
                 "quorvant: cannot tell the format of the result file '%s': its name must end in "
                 ".json or .mat\n",
                 path.c_str());
    return std::nullopt;
  }
  check_output_folder(path, "result file");
  return format;
}

}  // namespace quorvant
