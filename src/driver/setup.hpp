#pragma once
// Per-copy set-up of the gas box and the ion.

#include "motion/copy_state.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

struct CopySetup {
  CopyState state;
  double kinetic_temperature = 0;
};

// Builds copy k's world from the calling thread's (freshly seeded) stream and
// prints its temperature line. Rejects, through host_raise_error, the inputs
// for which no world can be built (no gas molecule, too many species-2
// molecules, an empty initial event list).
CopySetup set_up_copy(const ParameterRecord& params, double k, HostServices& host);

}  // namespace quorvant
