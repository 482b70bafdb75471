#pragma once
// A complete, runnable study built from an ion structure and the conditions
// of the experiment: every one of the 53 inputs, with a description that
// records where each derived value comes from (rules in docs/prepare.md).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quorvant/parameter_file.hpp"
#include "study/element_table.hpp"
#include "study/structure_file.hpp"

namespace quorvant::study {

enum class IonModel { sphere, hard_sphere, trajectory };

// The model's name: "sphere", "hard-sphere" or "trajectory", as the
// description, the help texts and the messages write it.
const char* model_name(IonModel model);
// The model a name gives: one of model_names(), or "hard_sphere" (the
// spelling of the hard-sphere example's name) for the hard-sphere model;
// letter for letter ("Trajectory" is none). nullopt for any other text.
std::optional<IonModel> model_from_name(std::string_view name);
// The models' names in the order of IonModel (without the alias).
std::span<const char* const> model_names();

struct StudyOptions {
  std::string gas = "He";
  std::string second_gas;               // empty: one gas species
  double second_fraction = 0;           // share of the molecules that are of the second gas
  double temperature = 300;             // K
  double pressure = 101325;             // Pa
  std::optional<double> reduced_field;  // Td; the default is a low field (kDefaultFieldHeating)
  std::optional<double> field;          // V/m; excludes reduced_field
  IonModel model = IonModel::trajectory;
  std::optional<double> charge;  // total charge, e
  // Gas molecules in the box; the default is kDefaultGasCount, or as many
  // as the box needs to hold the ion's interaction sphere (docs/prepare.md).
  std::optional<long> gas_count;
  long copies = 4;
  std::optional<long> steps;      // flight steps per copy
  std::optional<double> time_ns;  // or the simulated time per copy, ns
  double seed = 1;
  std::optional<double> practdist;  // A; overrides the rule
  std::vector<LennardJonesEntry> lennard_jones = builtin_lennard_jones();
  std::string lennard_jones_source = "built-in table";
  std::string command;  // the command as typed, recorded in the description
};

// Without a field or reduced field, the study's field heats the ion by about
// this share of the gas temperature or less (docs/prepare.md).
inline constexpr double kDefaultFieldHeating = 0.005;
inline constexpr long kDefaultGasCount = 300;
inline constexpr long kDefaultSteps = 1000;   // of kFlightStep; a longer flight step keeps their time
inline constexpr long kMaxSteps = 100000000;  // flight steps per copy
// The flight step; the trajectory method lengthens it for an ion whose
// encounters would not fit in it (docs/prepare.md).
inline constexpr double kFlightStep = 1e-10;  // s

// The rotation scheme a prepared study records ("rotation" in its file).
inline constexpr RotationScheme kStudyRotation = RotationScheme::conserving;

struct PreparedStudy {
  OwnedParameters inputs;          // description and rotation scheme included
  double total_charge = 0;         // e
  std::vector<std::string> notes;  // things the user should know (printed on stderr)
};

// Raises a bad-input HostError naming the option or the element at fault.
PreparedStudy prepare_study(const Structure& structure, const StudyOptions& options);

}  // namespace quorvant::study
