#pragma once
// Which step histories a result file holds: its "track_every" (a JSON
// member, a MAT-file variable), written only by runs that kept fewer than
// every step. 1 when the file has none (every step kept), 0 when the run kept
// no step histories (--no-tracks), M when it kept steps M, 2M, ...

#include <cstdint>
#include <string>

namespace quorvant {

// The file must already have passed read_result_file (which checks it). A
// track_every that is not a whole number of steps, 0 or more, raises a
// bad-input HostError naming the file.
std::int64_t read_track_every(const std::string& path);

}  // namespace quorvant
