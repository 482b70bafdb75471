#pragma once
// Reading a whole file into memory, and the check of an input file before
// it is read: a regular file of a bounded size (a device such as /dev/zero,
// or a pipe, never ends).

#include <cstdint>
#include <optional>
#include <string>

namespace quorvant {

// The most a parameter file, a structure file or a table of Lennard-Jones
// values may hold: far above any study (150,000 atoms take about 10 MB).
inline constexpr std::uint64_t kMaxInputFileBytes = std::uint64_t{1} << 30;
// The most a result file (or a part of a split run) may hold.
inline constexpr std::uint64_t kMaxResultFileBytes = std::uint64_t{64} << 30;

// What is wrong with the file at path as an input of at most max_bytes:
// "not a regular file (...)" or "holds more than <limit>, the limit for an
// input file"; nullopt when it is a regular file within the limit (or does
// not exist: opening it then says so).
std::optional<std::string> input_file_problem(const std::string& path, std::uint64_t max_bytes);

// The bytes of the file at path. Raises a HostError (kBadInputIdentifier)
// "<path>: <cannot_open>" when the file cannot be opened, "<path>: cannot
// read the file" when reading it fails, and the input_file_problem when it
// is not a regular file of at most max_bytes.
std::string read_whole_file(const std::string& path, const std::string& cannot_open = "cannot open the file",
                            std::uint64_t max_bytes = kMaxInputFileBytes);

}  // namespace quorvant
