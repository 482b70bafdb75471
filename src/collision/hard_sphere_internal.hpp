#pragma once
// The hard-sphere encounter with its step bound as a parameter.

#include <cstdint>

#include "motion/copy_state.hpp"
#include "motion/field.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// An encounter that has not ended after this many steps of 1e-14 s (one
// microsecond) cannot end: the gas molecule travels with the ion.
inline constexpr std::int64_t kHardSphereMaxSteps = 100000000;

inline constexpr const char* kEncounterNotEnded = "quorvant:encounterNotEnded";

// What became of the gas particle: its private position and velocity at the
// end, the steps counted in the duration, the impulses applied and the
// 1-based atom of the first impulse (0 when none).
struct HardSphereOutcome {
  Vec3 gas_pos{};
  Vec3 gas_vel{};
  std::int64_t steps = 0;
  std::int64_t impulses = 0;
  std::int64_t first_atom = 0;
};

// hard_sphere_encounter with the step bound given; raises kEncounterNotEnded once
// max_steps counted steps have passed without the exit test being met.
// outcome (if not null) receives the gas particle's fate.
double hard_sphere_encounter_with_limit(CopyState& state, const ParameterRecord& params, std::int64_t partner,
                                        const FieldStep& field, HostServices& host, std::int64_t max_steps,
                                        HardSphereOutcome* outcome = nullptr);

}  // namespace quorvant
