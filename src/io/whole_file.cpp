// Reading a whole file into memory, bounded.

#include "io/whole_file.hpp"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "io/file_errors.hpp"

namespace quorvant {

namespace {

// Loads an input file in one go, under a size limit that is applied twice. read_whole_file first
// has input_file_problem judge the file by its metadata, before opening it, since opening a pipe
// could already block. It then counts the bytes really read.
std::string byte_text(std::uint64_t bytes) {
  // 2^30 gives "1 GiB"; 2^30 + 1 is written out as "1073741825 bytes".
  if (bytes % (std::uint64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> input_file_problem(const std::string& path, std::uint64_t max_bytes) {
  struct stat status {};
  // Any failure of stat, not just a missing file, is left for the open to report.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  if (S_ISDIR(status.st_mode)) return std::string("is a folder, not a file");
  if (!S_ISREG(status.st_mode)) {
    return std::string("is not a regular file (a device, a pipe or a socket, which may never end); give a file");
  }
  if (static_cast<std::uint64_t>(status.st_size) > max_bytes) {
    return "holds " + std::to_string(static_cast<std::uint64_t>(status.st_size)) + " bytes, more than " +
           byte_text(max_bytes) + ", the limit for this kind of input file";
  }
  return std::nullopt;
}

std::string read_whole_file(const std::string& path, const std::string& cannot_open, std::uint64_t max_bytes) {
  if (const std::optional<std::string> problem = input_file_problem(path, max_bytes)) reject_file(path, *problem);
  std::ifstream in(path, std::ios::binary);
  if (!in) reject_file(path, cannot_open);
  std::ostringstream text;
  // An empty file sets the failbit of text, not the badbit of in. tellp then gives -1, which the >
  // 0 test keeps from becoming a huge unsigned size, and the result is an empty string.
  text << in.rdbuf();
  if (in.bad()) reject_file(path, "cannot read the file");
  // A file that grew while it was read is held to the same limit.
  if (text.tellp() > 0 && static_cast<std::uint64_t>(text.tellp()) > max_bytes) {
    reject_file(path, "holds more than " + byte_text(max_bytes) + ", the limit for this kind of input file");
  }
  return text.str();
}

}  // namespace quorvant
