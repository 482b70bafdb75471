// Reading a whole file into memory.

#include "io/whole_file.hpp"

#include <fstream>
#include <sstream>

#include "io/file_errors.hpp"

namespace quorvant {

std::string read_whole_file(const std::string& path, const std::string& cannot_open) {
  std::ifstream in(path, std::ios::binary);
  if (!in) reject_file(path, cannot_open);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) reject_file(path, "cannot read the file");
  return text.str();
}

}  // namespace quorvant
