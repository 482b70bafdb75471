// The memory of a run added up, and the memory the process may use.

#include "driver/memory_budget.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

std::uint64_t count_of(std::int64_t n) { return n > 0 ? static_cast<std::uint64_t>(n) : 0; }

// a * b, saturating: the inputs may ask for more than 2^64 bytes.
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kUnknown / a) return kUnknown;
  return a * b;
}

std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return b > kUnknown - a ? kUnknown : a + b; }

// A number in a file of one line (a control group's memory.max, "max" for
// none); kUnknown when there is none.
std::uint64_t number_in_file(const char* path) {
  std::ifstream in(path);
  std::string word;
  if (!(in >> word) || word.empty() || word.find_first_not_of("0123456789") != std::string::npos) return kUnknown;
  return std::stoull(word);
}

// This process's control group (cgroup v2), "" when it has none.
std::string control_group() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("0::", 0) == 0) return line.substr(3);
  }
  return "";
}

// Pages of the process's address space (field 0) or data (field 5) now.
std::uint64_t pages_in_use(int field) {
  std::ifstream in("/proc/self/statm");
  std::uint64_t value = 0;
  for (int i = 0; i <= field; ++i) {
    if (!(in >> value)) return 0;
  }
  return value;
}

std::uint64_t limit_left(int resource, int statm_field) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
  const std::uint64_t used = times(pages_in_use(statm_field), static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)));
  const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
  return cap > used ? cap - used : 0;
}

std::string gigabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
  return text;
}

}  // namespace

std::uint64_t run_memory_bytes(const ParameterRecord& params, const ResultSizes& sizes, int threads) {
  const std::uint64_t S = count_of(sizes.steps), K = count_of(sizes.copies);
  const std::uint64_t kept = sizes.track_every > 0 ? S / count_of(sizes.track_every) : 0;
  // vel_track, pos_track, omega_track (3 each) and step_time per kept step.
  std::uint64_t values = times(times(kept, 10), K);
  if (sizes.orientation) values = plus(values, times(times(S, 4), K));
  if (sizes.encounters) values = plus(values, times(times(S, 3), K));
  values = plus(values, times(K, 8));  // carry_time, the copies' results and flags
  // A copy in flight: its gas box (positions, velocities, walls, radii,
  // events: about 20 values per molecule) and its atoms (about 10 per atom).
  const std::uint64_t per_copy =
      plus(times(count_of(params.few.numel()), 20), times(count_of(params.DATA_atomsr.rows), 10));
  values = plus(values, times(per_copy, count_of(std::max(threads, 1))));
  return times(values, sizeof(double));
}

std::uint64_t available_memory_bytes() {
  std::uint64_t available = kUnknown;
  const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && page > 0) available = times(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(page));
  const std::string group = control_group();
  if (!group.empty()) {
    const std::string folder = "/sys/fs/cgroup" + group;
    const std::uint64_t cap = number_in_file((folder + "/memory.max").c_str());
    const std::uint64_t used = number_in_file((folder + "/memory.current").c_str());
    if (cap != kUnknown) available = std::min(available, used != kUnknown && used < cap ? cap - used : cap);
  }
  available = std::min(available, limit_left(RLIMIT_AS, 0));
  available = std::min(available, limit_left(RLIMIT_DATA, 5));
  return available;
}

void check_run_memory(const ParameterRecord& params, const ResultSizes& sizes, int threads) {
  const std::uint64_t needed = run_memory_bytes(params, sizes, threads);
  const std::uint64_t available = available_memory_bytes();
  if (needed <= available) return;
  host_raise_error("quorvant:outOfMemory",
                   "Quorvant: not enough memory for the step histories and results of this run: it would hold " +
                       gigabytes(needed) + " (" + std::to_string(count_of(sizes.copies)) + " copies of fix(ttotal) = " +
                       std::to_string(count_of(sizes.steps)) + " steps), more than the " + gigabytes(available) +
                       " this process may use; keep fewer step histories (--no-tracks, or --tracks-every M "
                       "to keep every M-th step) or run fewer copies per process (--copies A:B parts, or more "
                       "MPI processes)");
}

}  // namespace quorvant
