// Names of the rotation schemes, as the command line and the result files
// write them.

#include "quorvant/simulation_options.hpp"

namespace quorvant {

const char* rotation_scheme_name(RotationScheme scheme) {
  return scheme == RotationScheme::conserving ? "conserving" : "written";
}

}  // namespace quorvant
