#pragma once
// The parts of a split run (result files of ranges of copies) put together
// into the result of the whole run: the same inputs, the same results and
// the same console lines, in copy order, as one run of every copy.

#include <string>
#include <vector>

#include "io/part_file.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

struct MergedRun {
  OwnedParameters inputs;                                    // Particlevpar and collisionguest hold the results
  ResultArrays results;                                      // copies 1..K, storage from the host given to merge_parts
  std::vector<std::string> console;                          // the prologue's lines, then each copy's
  RotationSource rotation_source = RotationSource::unknown;  // the first part's, as its run chose the scheme
};

// Every copy 1..K must have finished in exactly one part, and every part
// must come from the same inputs (the same inputs hash) with the same step
// histories kept. Otherwise a HostError (kBadInputIdentifier) names the
// parts at fault, or the missing copies as ranges for --copies.
MergedRun merge_parts(const std::vector<PartFile>& parts, HostServices& storage);

// Ranges of copy numbers (ascending) as text: "2:3, 5, 9:12".
std::string copy_ranges_text(const std::vector<std::int64_t>& copies);

}  // namespace quorvant
