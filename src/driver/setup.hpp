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
// prints its temperature line. The inputs are those check_preconditions has
// passed (the entry function checks them before any copy is set up: a gas
// molecule at least, at most numel(few) of species 2, the shapes of the atom
// table and of the inertia tensors). Rejects, through host_raise_error, the
// inputs whose world has no event (no gas molecule with a wall ahead).
CopySetup set_up_copy(const ParameterRecord& params, double k, HostServices& host);

}  // namespace quorvant
