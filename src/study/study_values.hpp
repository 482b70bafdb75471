#pragma once
// The steps of building a study, one file each: the option checks, the values
// derived from the ion and the gas, the time and length scales, the inputs
// assembled from them and the description of where each comes from.

#include <string>
#include <vector>

#include "study/rigid_body.hpp"
#include "study/study.hpp"

namespace quorvant::study {

// Ends the call with a bad-input HostError.
[[noreturn]] void refuse_study(const std::string& message);

// A number in at most six significant digits, for messages and the description.
std::string short_number(double x);

// A simulated time in flight steps of `step` s, rounded up.
double flight_steps_of(double time_ns, double step);

// The gases the options name, the molecules of the second one.
struct StudyGases {
  const GasPreset* first = nullptr;
  const GasPreset* second = nullptr;  // nullptr: one gas species
  long second_count = 0;              // set with the box (derive_scales)
};

// Refuses options that make no study; returns the gases.
StudyGases check_study_options(const Structure& structure, const StudyOptions& options);

// The inputs of one gas species.
struct Species {
  const GasPreset* preset = nullptr;
  double mass = 0;                    // kg
  std::vector<double> first, second;  // per atom
  double dipole = 0;                  // Force_const
  double sigma_min = 0;               // smallest sigma over the atoms, A (0 without Lennard-Jones values)
};

// Every derived value of a study, with the text of its source where there is
// a choice.
struct StudyValues {
  StudyGases gases;
  bool molecular = false;  // caller = 1
  std::size_t nat = 0;
  // The ion.
  std::vector<double> charges;  // e
  double total_charge = 0;      // e
  double charge_state = 1;      // |z|, the total charge rounded (0 counts as 1)
  std::string charge_source;
  RigidBody body;
  Mat3 inertia{}, inverse{};  // I_m and I_minvc
  std::string inertia_source;
  std::vector<double> radii;  // A
  std::string radius_source;
  // The gas and the field.
  Species s1, s2;
  double number_density = 0;  // m^-3
  double density = 0;         // kg/m^3
  double reduced_field = 0;   // Td; 0 with --field
  double field = 0;           // V/m, what the ion feels
  double E_0 = 0;             // V/m, |z| field
  std::string field_source;   // where the field comes from
  double gas_radius = 0;      // A
  long gas_count = 0;         // molecules in the box
  std::string gas_count_source;
  // Lengths and times.
  double extent = 0, contact = 0;  // A
  double practdist = 0;            // A
  std::string practdist_source;
  double v_fast = 0, v_slow = 0, v_mean = 0;  // m/s
  std::string length_source;
  double timestep2 = 0, t_step_multi = 0, t_finalb = 0, multmax = 0, maxvel = 0;
  double timestep = 0;  // the flight step, s
  std::string timestep_source;
  long steps = 0;
  std::string steps_source;
};

// The charges, the rigid body, the radii and the gas species (study_ion.cpp).
void derive_ion_and_gas(const Structure& structure, const StudyOptions& options, StudyValues& v,
                        std::vector<std::string>& notes);

// Density, field, contact distance, box size and time steps (study_scales.cpp).
void derive_scales(const StudyOptions& options, StudyValues& v);

// The 53 inputs (study_inputs.cpp), without the description.
OwnedParameters assemble_study_inputs(const StudyOptions& options, const StudyValues& v);

// Where every value comes from (study_description.cpp).
std::string study_description(const Structure& structure, const StudyOptions& options, const StudyValues& v);

}  // namespace quorvant::study
