#pragma once
// Physical sense of a parameter set, checked by `quorvant run` before it
// starts. The simulation itself accepts these inputs; the command line
// refuses the impossible ones and warns about the improbable ones.

#include <string>
#include <vector>

#include "quorvant/parameters.hpp"

namespace quorvant {

// Raises a bad-input HostError naming the input when the ion mass, a gas
// mass that is read, the temperature, the density or the flight step is not
// a positive, finite number, the gas molecule diameter or the contact
// distance (practdist) is negative or not finite, or the field E_0 is not
// finite.
void check_physical_sense(const ParameterRecord& params);

// One line (without "quorvant: warning: " and newline) for each input that is
// possible but probably a mistake: I_minvc not the inverse of I_m, the atoms
// not centred on the centre of mass, few and m of different lengths.
std::vector<std::string> physical_warnings(const ParameterRecord& params);

}  // namespace quorvant
