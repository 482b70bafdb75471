#pragma once
// The molecular ion of a copy held at one orientation (the frozen rotation
// scheme): the fixed-ion convention of cross sections averaged over
// orientations (docs/rotation.md).

#include "motion/copy_state.hpp"

namespace quorvant {

// Draws a uniformly random orientation from the copy's stream (three
// uniforms, after every draw of the set-up), turns the atoms and the charge
// arm to it, and takes away the ion's angular momentum and velocity and its
// rotational response to impulses, so that nothing turns it afterwards.
void hold_fixed_orientation(CopyState& state);

}  // namespace quorvant
