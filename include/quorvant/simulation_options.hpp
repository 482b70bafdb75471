#pragma once
// Options of one simulation call that are not among the 53 inputs: they pick
// between ways of simulating that the inputs leave open. A default record
// runs the simulation exactly as the 53 inputs alone describe it.

#include <optional>
#include <span>
#include <string_view>

namespace quorvant {

// How the molecular ion's rotation is integrated.
enum class RotationScheme {
  // The scheme the model has always used: a body-frame half kick of the
  // angular momentum and a first-order quaternion drift. It loses rotational
  // energy at the model's step lengths (docs/rotation.md).
  written,
  // Exact rotations about the principal axes in a symmetric splitting, the
  // free rotor's energy restored to rounding, torques applied as kicks. Keeps
  // the free rotor's energy and angular momentum at any step length.
  conserving,
  // The ion does not turn: each copy keeps a uniformly random orientation
  // drawn from its own stream at the start, without angular momentum, and
  // neither the field nor the gas exerts a torque on it (no rotational
  // recoil). The fixed-ion convention of cross sections computed for single
  // orientations and averaged over them (docs/rotation.md).
  frozen,
};

// The scheme's name: "written", "conserving" or "frozen".
const char* rotation_scheme_name(RotationScheme scheme);
// The scheme a name gives, letter for letter as rotation_scheme_name writes
// it ("Written" is none); nullopt for any other text.
std::optional<RotationScheme> rotation_scheme_from_name(std::string_view name);
// Every scheme's name, the default first: the list help texts and messages
// give (choice_list, quorvant/choice_names.hpp).
std::span<const char* const> rotation_scheme_names();

// Where the scheme of a run came from: the parameters' own "rotation" (a
// parameter file's field, a Python dict's key), an option of the call
// (--rotation, rotation=), or neither (the front end's default). unknown:
// not said (a summary of stored results).
enum class RotationSource { unknown, parameters, option, default_scheme };

// The words the summaries give for a source: "", "parameters", "option",
// "default".
const char* rotation_source_name(RotationSource source);

struct RotationChoice {
  RotationScheme scheme = RotationScheme::written;
  RotationSource source = RotationSource::default_scheme;
};

// The option when given, else the parameters' own scheme when they name
// one, else the fallback.
RotationChoice choose_rotation(std::optional<RotationScheme> option, std::optional<RotationScheme> parameters,
                               RotationScheme fallback);

struct SimulationOptions {
  RotationScheme rotation = RotationScheme::written;
  // Keep the ion's orientation after every step (ResultArrays::quat_track),
  // for the rotational temperature of the summary. Off by default: it costs
  // 4 x S x K doubles and no result depends on it.
  bool record_orientation = false;
  // Keep, for every step, the sums over the ion-gas encounters that ended in
  // it (ResultArrays::encounter_track), for the cross section from the
  // encounters themselves. Off by default; no other result depends on it.
  bool record_encounters = false;
  // The trajectory method's force field cut off at this radius R, m: the
  // Lennard-Jones term of the atoms within R of the molecule only (its
  // potential shifted to zero at R), the ion-induced-dipole term of parts of
  // the ion far beyond R from their charges (docs/force_cutoff.md). 0, the
  // default, is the exact field. The results record it (ResultArrays).
  double force_cutoff = 0;
};

}  // namespace quorvant
