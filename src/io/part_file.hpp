#pragma once
// Result files of parts of a split run (written by a run of a range of
// copies) read back, for merging.

#include <cstdint>
#include <string>
#include <vector>

#include "io/result_reader.hpp"
#include "quorvant/result_file.hpp"
#include "quorvant/simulation_options.hpp"

namespace quorvant {

struct PartFile {
  std::string path;
  RunPart part;                                       // its range, K, inputs and the copy of each line
  std::int64_t track_every = 1;                       // as the run kept its step histories
  RotationScheme rotation = RotationScheme::written;  // the rotation scheme that ran
  double force_cutoff = 0;                            // the force cut-off that ran, m; 0: none
  LoadedResults orientation;                          // "quat_track" when the part holds the orientation history
  std::vector<std::int64_t> finished_copies;
  std::vector<std::string> console;  // the lines without their newline
  LoadedResults results;
  // The digest of its results as written with the part ("results_hash",
  // empty in parts written before it existed) and as found on reading them
  // (ResultsDigest); merge refuses a part whose two differ.
  std::string results_hash;
  std::string results_digest;
};

// Reads a .json part. A file that is not a part (no "part" object), or
// whose members are not what a part holds, raises a HostError
// (kBadInputIdentifier) naming the file.
PartFile read_part_file(const std::string& path);

}  // namespace quorvant
