#pragma once
// The memory a run will hold, added up before anything is allocated, and
// the memory this process may use, so that a run that cannot fit is refused
// at once rather than killed by the system after its arrays were zeroed.

#include <cstdint>

#include "driver/result_arrays_sizing.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// The bytes of the result arrays of sizes (step histories, orientation and
// encounter records, per-copy results) and of the per-copy state of threads
// copies flying at once (gas box, events, atoms).
std::uint64_t run_memory_bytes(const ParameterRecord& params, const ResultSizes& sizes, int threads);

// The bytes this process may still take: the least of the machine's memory,
// its control group's limit and the process limits (address space, data)
// less what it holds now. UINT64_MAX when none can be read.
std::uint64_t available_memory_bytes();

// Raises a "quorvant:outOfMemory" HostError that gives both figures and the
// ways to keep less when run_memory_bytes exceeds available_memory_bytes.
void check_run_memory(const ParameterRecord& params, const ResultSizes& sizes, int threads);

}  // namespace quorvant
