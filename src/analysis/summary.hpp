#pragma once
// The physical summary of a finished run: the drift velocity over the copies
// after a burn-in with its uncertainties, the mobility, reduced field and
// mobility and the Mason-Schamp cross section for the ion's charge state,
// the field heating and the collision rate. docs/summary.md gives the
// formulas and the methods. summary.cpp computes the figures,
// summary_figures.cpp is their table (names, labels, units, formats, error
// forms), summary_text.cpp and summary_json.cpp write the two forms from it.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/drift_statistics.hpp"
#include "analysis/precision_figure.hpp"
#include "analysis/rotational_temperature.hpp"
#include "io/mat_result_writer.hpp"
#include "numerics/constants.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// The simulation's own constants, so the summary agrees with it.
using quorvant::kBoltzmann;
using quorvant::kElementaryCharge;
using quorvant::kLoschmidt;  // m^-3, the reference density of K0 (2018 SI)
using quorvant::kPi;
using quorvant::kTownsend;

// Field heating above this share of the gas temperature, (T_eff - T) / T,
// is reported as leaving the low-field range.
inline constexpr double kFieldHeatingLimit = 0.05;
// A total charge of the atom table farther than this from an integer is
// reported.
inline constexpr double kChargeTolerance = 0.01;

inline constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// What the summary is asked to use beyond the inputs and results.
struct SummaryOptions {
  double burn_in_ns = kNotANumber;        // a fixed burn-in per copy; NaN: kDefaultBurnInFraction
  int charge = 0;                         // 0: from the atom table
  double precision_target = kNotANumber;  // relative error asked of the cross section (0.01 = 1%); NaN: none
  // The cross section the target applies to; automatic: the encounters'
  // where the run kept the encounter record, else the drift's.
  PrecisionFigure precision_figure = PrecisionFigure::automatic;
  RotationSource rotation_source = RotationSource::unknown;  // why the run's rotation scheme ran
};

// A figure with its uncertainties (NaN where they are not defined).
struct Estimate {
  double value = kNotANumber;
  double error = kNotANumber;        // standard error between the copies
  double ci95 = kNotANumber;         // half-width of the Student-t 95% interval
  double batch_error = kNotANumber;  // standard error from the batch means within the copies
};

struct PhysicalSummary {
  std::int64_t copies = 0;                 // K
  std::int64_t steps = 0;                  // S per copy
  std::int64_t drift_copies = 0;           // copies with simulated time left after the burn-in
  int charge = 1;                          // z used
  bool charge_from_atoms = true;           // false: --charge
  double atom_charge = 0;                  // total charge of the atom table, e
  double burn_in_fraction = kNotANumber;   // the share cut when no fixed burn-in is given
  double burn_in = kNotANumber;            // the fixed burn-in, s (NaN when the share applies)
  double mean_burn_in_time = kNotANumber;  // time cut per copy, mean over the copies, s
  Estimate drift_velocity;                 // m/s, after the burn-in
  double module_drift_velocity = 0;        // mean of Particlevpar(k, 1), no burn-in, m/s
  bool constant_field = false;             // Twave != 1: the field-derived figures below are set
  double field = kNotANumber;           // E_0 / |z|, the field on a charge z e that the simulated force stands for, V/m
  double temperature = 0;               // T, K
  double ion_mass = 0;                  // m_w, kg
  double mean_gas_mass = 0;             // kg
  double gas_number_density = 0;        // N, m^-3
  double reduced_field = kNotANumber;   // E/N, Td
  Estimate mobility;                    // K, m^2/(V s)
  Estimate reduced_mobility;            // K0, cm^2/(V s)
  double reduced_mass = 0;              // of m_w and mg, kg
  Estimate cross_section;               // Mason-Schamp, angstrom^2
  double relative_error = kNotANumber;  // of the cross section: the larger of its two standard errors over it
  double precision_target = kNotANumber;
  PrecisionFigure precision_figure = PrecisionFigure::drift;  // the cross section the target applies to
  // From the encounters (docs/summary.md), set when the run kept the
  // encounter record of every copy and step (NaN otherwise).
  bool encounters_recorded = false;
  double interaction_radius = kNotANumber;         // R, angstrom
  std::int64_t encounter_copies = 0;               // copies with encounters after the burn-in
  double encounters_per_copy = kNotANumber;        // after the burn-in
  Estimate encounter_cross_section;                // Omega(1,1) at T_eff, angstrom^2
  double encounter_relative_error = kNotANumber;   // the larger of its two standard errors over it
  Estimate encounter_temperature;                  // T_enc = mu <g^2> / (4 kB), K
  double cross_section_ratio = kNotANumber;        // cross_section / encounter_cross_section (constant field)
  double cross_section_ratio_error = kNotANumber;  // combined, the two relative errors taken as independent
  double effective_temperature = kNotANumber;      // Wannier, K
  double drift_to_thermal_speed = kNotANumber;     // v / sqrt(3 kB T / m_gas)
  double field_heating = kNotANumber;              // (T_eff - T) / T
  double low_field_reduced_field = kNotANumber;    // E/N at which the heating would be kFieldHeatingLimit, Td
  double mean_collisions = 0;                      // contacts per copy
  double mean_simulated_time = 0;                  // simulated time per copy, s
  double collisions_per_ns = 0;                    // contacts per simulated nanosecond, all copies together
  std::vector<std::string> warnings;               // one sentence each, without "warning: "
  // Results that the figures cannot be trusted with (copies that stopped
  // advancing): one sentence each, without "error: ".
  std::vector<std::string> errors;
  RotationalTemperature rotation;  // molecular mode: T_rot and the rotation scheme (its own text lines)

  // At zero field (E_0 = 0 with a constant field) the mobility is the
  // Einstein relation's, K = |z| e D / (kB T), from the diffusion
  // coefficient D of the mean-square displacement (docs/summary.md).
  bool zero_field = false;
  Estimate diffusion_coefficient;     // m^2/s (zero field only)
  std::int64_t diffusion_copies = 0;  // copies with a D (zero field only)
  // The relative errors that the +/- of the text show: each cross
  // section's standard error over it.
  double relative_standard_error = kNotANumber;
  double encounter_relative_standard_error = kNotANumber;
};

// K = fix(threadc) copies, S = fix(ttotal) steps; reads DATA_atomsr,
// Particlevpar, collisionguest, pos_track and step_time. A figure without
// data (no copies, no simulated time) is NaN. Results without the history of
// every step (track_every not 1) give each copy's drift as Particlevpar(k, 1)
// and no simulated time, with a warning.
PhysicalSummary compute_summary(const ParameterRecord& params, const ResultArrays& results,
                                const SummaryOptions& options = {});

// The burn-in that compute_summary applies with `options`.
BurnIn summary_burn_in(const SummaryOptions& options);

// The relative error of the cross section, which is that of the drift
// velocity (first order): the larger of its standard error between the
// copies and its batch-means error (that one when it is defined), over |v|.
double relative_error_of(const Estimate& drift_velocity);

// The Mason-Schamp cross section (m^2) of an ion of charge z e and mobility
// K (m^2/(V s)) in a gas of number density N (m^-3) at temperature T (K),
// reduced mass mu (kg): (3 z e / (16 N)) sqrt(2 pi / (mu kB T)) / K.
double mason_schamp_cross_section(double mobility, int charge, double number_density, double reduced_mass,
                                  double temperature);

// The table of the summary's figures (summary_figures.cpp): one row per
// figure, in the order of the JSON and MAT forms. Every form comes from it:
// the JSON object, the MAT-file's and Octave's structs, Python's dict (read
// from the JSON) and the lines of the text form.
enum class ErrorForms {
  none,
  estimate,  // NAME_error, NAME_ci95 and NAME_batch_error follow NAME
};
enum class Listed {
  always,
  encounters,  // only when the run kept the encounter record
  molecular,   // only after a molecular-mode run
  zero_field,  // only with a constant field of E_0 = 0
};

struct FigureRow {
  const char* name;             // identifier in JSON, in the MAT and Octave structs and in Python's dict
  const char* label;            // what it is, in words; the label of its line in the text form
  const char* unit;             // "" for a pure number
  const char* format = "%.6g";  // printf format of its value in the text form (of its errors: "%.2g")
  ErrorForms errors = ErrorForms::none;
  Estimate (*value)(const PhysicalSummary&) = nullptr;  // the errors NaN without ErrorForms::estimate
  Listed listed = Listed::always;
  int text_line = 0;                    // its line in the text form, counted from 1; 0: none
  bool text_if_constant_field = false;  // the text form leaves it out with the travelling wave
  // The value of its text line when that is not the figure in `format` with
  // its unit (and errors).
  std::string (*text)(const FigureRow&, const PhysicalSummary&) = nullptr;
  // Words after the value on its text line ("" for none).
  std::string (*note)(const PhysicalSummary&) = nullptr;
};

// The rows of the table.
std::span<const FigureRow> summary_figure_table();
// The row named `name` (a figure, not one of its error forms); nullptr when
// there is none.
const FigureRow* summary_figure_spec(std::string_view name);

// Whether the figure is part of this summary (Listed).
bool listed_in(const FigureRow& figure_row, const PhysicalSummary& summary);

// One named figure of the summary, for the text, JSON and MAT forms.
struct SummaryFigure {
  const char* name;   // identifier in JSON and in the MAT struct
  const char* label;  // what it is, in words
  const char* unit;   // "" for a pure number
  double value;
};
// Every figure in the order of the table ("copies" first); an estimate gives
// four: NAME, NAME_error, NAME_ci95 and NAME_batch_error. The field-derived
// figures are NaN when the field is not constant. The figures from the
// encounters are there when the run kept the encounter record (a run
// without it has its summary as it always was), the diffusion coefficient
// at zero field only. After a molecular-mode run the rotational temperature
// and its error come last.
std::vector<SummaryFigure> summary_figures(const PhysicalSummary& summary);

// Where the charge state comes from, in words: "atom table" or "--charge".
const char* charge_source_text(const PhysicalSummary& summary);

// The burn-in rule in words, as the text and JSON forms give it.
std::string burn_in_text(const PhysicalSummary& summary);

// Lines for the console, starting with "--- summary ---" and the line that
// says what the +/- of the figures are. A figure with errors is rounded to
// the two significant digits of its standard error.
std::string format_summary_text(const PhysicalSummary& summary);
// The members of the summary that are words, not figures, in the order of
// the JSON object after its figures: "constant_field" (a truth value),
// "charge_source", "burn_in_rule", "warnings" (a list), "errors" (a list,
// only when there are any), "precision_of" (with a precision target) and
// "rotation_scheme" (molecular mode). The JSON, MAT, Octave and Python forms
// all hold them (the MAT writer's record of such a field, io/mat_result_writer.hpp).
using SummaryText = NamedText;
std::vector<SummaryText> summary_texts(const PhysicalSummary& summary);

// One JSON object on one line, ending in a newline: the figures (NaN and
// infinities as null), then the members of summary_texts.
std::string format_summary_json(const PhysicalSummary& summary);

}  // namespace quorvant
