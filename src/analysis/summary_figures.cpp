// The table of the summary's figures, in the order of the JSON and MAT forms,
// and the figures of a summary by name.

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "analysis/figure_text.hpp"
#include "analysis/summary.hpp"

namespace quorvant {

namespace {

using S = PhysicalSummary;

// A member of the summary as a figure: an Estimate as it is, a number with
// its errors NaN.
template <auto member>
Estimate from(const S& s) {
  // The branch is chosen at compile time from the member's declared type, so one template serves
  // Estimate, floating-point and integer members alike and each instantiation matches the plain
  // function pointer FigureRow::value.
  if constexpr (std::is_same_v<std::remove_cvref_t<decltype(s.*member)>, Estimate>) {
    return s.*member;
  } else {
    // Only the first field is set; error, ci95 and batch_error keep their NaN defaults. Integer
    // counts become doubles here, which is exact up to 2^53.
    return Estimate{static_cast<double>(s.*member)};
  }
}

// The charge is an int but its row's format is "%.0f", hence the cast to double before formatting.
// A charge of 2 taken from the atoms reads "2 (atom table)".
std::string charge_text(const FigureRow& f, const S& s) {
  return figure_text(f.format, static_cast<double>(s.charge)) + " (" + charge_source_text(s) + ")";
}

// Adapts burn_in_text to the signature of FigureRow::text; the row itself is not needed, since the
// rule is given in words and not as the row's number.
std::string burn_in_line(const FigureRow&, const S& s) { return burn_in_text(s); }

// The note of a run to precision on the relative error its target applies to.
std::string asked_note(const S& s, double relative_error) {
  // Callers check first that the target is not NaN. A target of 0.01 gives "asked: 1%". An error
  // equal to the target counts as reached, and a NaN error gives "not reached" because a
  // comparison with NaN is false.
  return " (asked: " + figure_text("%.3g", 100 * s.precision_target) + "%, " +
         (relative_error <= s.precision_target ? "reached)" : "not reached)");
}

// A relative error in percent.
std::string percent_text(const char* format, double e) {
  // The fraction is scaled here, so the rows that print percentages keep an empty unit and their
  // JSON value stays a fraction: 0.0123 with "%.3g" reads "1.23%". A NaN gets no percent sign.
  return figure_text(format, 100 * e) + (std::isnan(e) ? "" : "%");
}

// What the relative error that --precision aims at is.
constexpr const char* kLargerError = " (the larger of the standard and the batch-means error)";

// A relative error with what it is, when it is defined.
std::string described_percent(const char* format, double e, const char* what) {
  // Both the percent sign and the explanation are dropped for NaN, so an undefined error is not
  // described as if it had been computed.
  return percent_text(format, e) + (std::isnan(e) ? "" : what);
}

// Reads the member directly instead of calling f.value, so this function belongs to the one row
// that names it; only the format is taken from the row.
std::string relative_standard_error_text(const FigureRow& f, const S& s) {
  return described_percent(f.format, s.relative_standard_error, " (the +/-)");
}

// The counterpart of relative_standard_error_text for the cross section from the encounters.
std::string encounter_relative_standard_error_text(const FigureRow& f, const S& s) {
  return described_percent(f.format, s.encounter_relative_standard_error, " (the +/-)");
}

// The encounters' relative error in percent, with the target of a run to
// precision when it applies to it.
std::string encounter_relative_error_text(const FigureRow& f, const S& s) {
  const double e = s.encounter_relative_error;
  std::string text = described_percent(f.format, e, kLargerError);
  // The target belongs to one cross section only: this line carries the note for
  // PrecisionFigure::encounters and relative_error_text carries it for PrecisionFigure::drift. The
  // value automatic matches neither, so the summary has to hold the resolved choice for the note
  // to appear.
  if (!std::isnan(s.precision_target) && s.precision_figure == PrecisionFigure::encounters) {
    text += asked_note(s, e);
  }
  return text;
}

// The ratio and its error are separate rows of the table, and this joins them on one text line.
// That is why the ratio's row has ErrorForms::none and the error's row has no text line of its
// own.
std::string ratio_text(const FigureRow& f, const S& s) {
  return figure_with_error_text(f.format, s.cross_section_ratio, s.cross_section_ratio_error) +
         " (combined standard error)";
}

// R is already held in angstrom, so it is printed without conversion. The interaction_radius row
// has no text line, which makes this note the place where the text form shows R.
std::string encounters_note(const S& s) {
  return "(after the burn-in; sphere R = " + figure_text("%.4g", s.interaction_radius) + " A)";
}

// A function rather than a string, because FigureRow::note is a function pointer that also serves
// notes depending on the summary.
std::string at_effective_temperature_note(const S&) { return "(at T_eff)"; }

// In percent, with the target of a run to precision when there is one.
std::string relative_error_text(const FigureRow& f, const S& s) {
  std::string text = described_percent(f.format, s.relative_error, kLargerError);
  // The NaN test comes first because asked_note prints the target as it is; without a target the
  // line ends after the description of the error.
  if (!std::isnan(s.precision_target) && s.precision_figure == PrecisionFigure::drift) {
    text += asked_note(s, s.relative_error);
  }
  return text;
}

std::string no_burn_in_note(const S&) { return "(no burn-in)"; }

// The simulated force is that of E_0 on one elementary charge.
std::string field_note(const S& s) {
  // The magnitude is used because ions may be negative: z = -3 gives "(E_0 / 3)". For z = 1 or -1
  // the field is E_0 itself and the note is empty.
  return std::abs(s.charge) != 1 ? "(E_0 / " + std::to_string(std::abs(s.charge)) + ")" : "";
}

std::string heating_note(const S& s) {
  // Tested first, so that the zero-field case does not print a percentage of heating. Otherwise a
  // field_heating of 0.05 reads "5% above T".
  if (s.zero_field) return "(zero field: no heating)";
  return "(Wannier; " + figure_text("%.3g", 100 * s.field_heating) + "% above T)";
}

std::string diffusion_note(const S&) { return "(mean-square displacement after the burn-in)"; }

// Only the zero-field mobility comes from the diffusion coefficient, so only then is the relation
// named; with a field the note is empty.
std::string mobility_note(const S& s) { return s.zero_field ? "(Einstein: |z| e D / (kB T))" : ""; }

constexpr FigureRow kFigures[] = {
    {.name = "copies", .label = "ion copies", .unit = "", .format = "%.0f", .value = from<&S::copies>, .text_line = 1},
    {.name = "steps",
     .label = "steps per copy",
     .unit = "",
     .format = "%.0f",
     .value = from<&S::steps>,
     .text_line = 2},
    {.name = "charge",
     .label = "charge state z",
     .unit = "e",
     .format = "%.0f",
     .value = from<&S::charge>,
     .text_line = 3,
     .text = charge_text},
    {.name = "atom_table_charge",
     .label = "total charge of the atom table",
     .unit = "e",
     .value = from<&S::atom_charge>},
    {.name = "burn_in_fraction",
     .label = "burn-in as a share of each copy's simulated time",
     .unit = "",
     .value = from<&S::burn_in_fraction>},
    {.name = "burn_in",
     .label = "burn-in",
     .unit = "s",
     .value = from<&S::burn_in>,
     .text_line = 4,
     .text = burn_in_line},
    {.name = "burn_in_time_per_copy",
     .label = "time cut per copy (mean)",
     .unit = "s",
     .value = from<&S::mean_burn_in_time>},
    {.name = "drift_copies",
     .label = "copies with time after the burn-in",
     .unit = "",
     .value = from<&S::drift_copies>},
    {.name = "drift_velocity",
     .label = "mean drift velocity v_x",
     .unit = "m/s",
     .errors = ErrorForms::estimate,
     .value = from<&S::drift_velocity>,
     .text_line = 5},
    {.name = "module_drift_velocity",
     .label = "mean Particlevpar v_x",
     .unit = "m/s",
     .value = from<&S::module_drift_velocity>,
     .text_line = 6,
     .note = no_burn_in_note},
    {.name = "temperature", .label = "gas temperature T", .unit = "K", .value = from<&S::temperature>, .text_line = 8},
    {.name = "ion_mass", .label = "ion mass", .unit = "kg", .value = from<&S::ion_mass>},
    {.name = "field",
     .label = "field E",
     .unit = "V/m",
     .value = from<&S::field>,
     .text_line = 7,
     .text_if_constant_field = true,
     .note = field_note},
    {.name = "mean_gas_mass",
     .label = "mean gas molecule mass",
     .unit = "kg",
     .value = from<&S::mean_gas_mass>,
     .text_line = 9},
    {.name = "gas_number_density",
     .label = "gas number density N",
     .unit = "1/m^3",
     .value = from<&S::gas_number_density>,
     .text_line = 10},
    {.name = "reduced_field",
     .label = "reduced field E/N",
     .unit = "Td",
     .value = from<&S::reduced_field>,
     .text_line = 11,
     .text_if_constant_field = true},
    {.name = "diffusion_coefficient",
     .label = "diffusion coefficient D",
     .unit = "m^2/s",
     .errors = ErrorForms::estimate,
     .value = from<&S::diffusion_coefficient>,
     .listed = Listed::zero_field,
     .text_line = 12,
     .note = diffusion_note},
    {.name = "mobility",
     .label = "mobility K",
     .unit = "m^2/(V s)",
     .errors = ErrorForms::estimate,
     .value = from<&S::mobility>,
     .text_line = 13,
     .text_if_constant_field = true,
     .note = mobility_note},
    {.name = "reduced_mobility",
     .label = "reduced mobility K0",
     .unit = "cm^2/(V s)",
     .errors = ErrorForms::estimate,
     .value = from<&S::reduced_mobility>,
     .text_line = 14,
     .text_if_constant_field = true},
    {.name = "reduced_mass",
     .label = "reduced mass of ion and gas",
     .unit = "kg",
     .value = from<&S::reduced_mass>,
     .text_line = 15},
    {.name = "cross_section",
     .label = "Mason-Schamp cross section",
     .unit = "A^2",
     .errors = ErrorForms::estimate,
     .value = from<&S::cross_section>,
     .text_line = 16,
     .text_if_constant_field = true},
    {.name = "cross_section_relative_error",
     .label = "error aimed at by --precision",
     .unit = "",
     .format = "%.3g",
     .value = from<&S::relative_error>,
     .text_line = 18,
     .text_if_constant_field = true,
     .text = relative_error_text},
    {.name = "cross_section_relative_standard_error",
     .label = "cross section relative error",
     .unit = "",
     .format = "%.2g",
     .value = from<&S::relative_standard_error>,
     .text_line = 17,
     .text_if_constant_field = true,
     .text = relative_standard_error_text},
    {.name = "precision_target",
     .label = "relative error asked of the cross section",
     .unit = "",
     .format = "%.3g",
     .value = from<&S::precision_target>},
    {.name = "interaction_radius",
     .label = "interaction sphere radius R",
     .unit = "A",
     .format = "%.4g",
     .value = from<&S::interaction_radius>,
     .listed = Listed::encounters},
    {.name = "encounter_copies",
     .label = "copies with encounters after the burn-in",
     .unit = "",
     .value = from<&S::encounter_copies>,
     .listed = Listed::encounters},
    {.name = "encounters_per_copy",
     .label = "encounters per copy",
     .unit = "",
     .format = "%.0f",
     .value = from<&S::encounters_per_copy>,
     .listed = Listed::encounters,
     .text_line = 19,
     .note = encounters_note},
    {.name = "encounter_cross_section",
     .label = "cross section from encounters",
     .unit = "A^2",
     .errors = ErrorForms::estimate,
     .value = from<&S::encounter_cross_section>,
     .listed = Listed::encounters,
     .text_line = 20,
     .note = at_effective_temperature_note},
    {.name = "encounter_cross_section_relative_error",
     .label = "encounters' --precision error",
     .unit = "",
     .format = "%.3g",
     .value = from<&S::encounter_relative_error>,
     .listed = Listed::encounters,
     .text_line = 22,
     .text = encounter_relative_error_text},
    {.name = "encounter_cross_section_relative_standard_error",
     .label = "encounters' relative error",
     .unit = "",
     .format = "%.2g",
     .value = from<&S::encounter_relative_standard_error>,
     .listed = Listed::encounters,
     .text_line = 21,
     .text = encounter_relative_standard_error_text},
    {.name = "encounter_temperature",
     .label = "encounter temperature T_enc",
     .unit = "K",
     .format = "%.5g",
     .errors = ErrorForms::estimate,
     .value = from<&S::encounter_temperature>,
     .listed = Listed::encounters,
     .text_line = 23},
    {.name = "cross_section_ratio",
     .label = "ratio drift/encounters",
     .unit = "",
     .format = "%.4g",
     .value = from<&S::cross_section_ratio>,
     .listed = Listed::encounters,
     .text_line = 24,
     .text_if_constant_field = true,
     .text = ratio_text},
    {.name = "cross_section_ratio_error",
     .label = "combined error of the ratio",
     .unit = "",
     .format = "%.2g",
     .value = from<&S::cross_section_ratio_error>,
     .listed = Listed::encounters},
    {.name = "effective_temperature",
     .label = "effective ion temperature",
     .unit = "K",
     .format = "%.5g",
     .value = from<&S::effective_temperature>,
     .text_line = 25,
     .note = heating_note},
    {.name = "drift_to_thermal_speed",
     .label = "drift / thermal gas speed",
     .unit = "",
     .format = "%.3g",
     .value = from<&S::drift_to_thermal_speed>,
     .text_line = 26},
    {.name = "field_heating",
     .label = "field heating (T_eff - T) / T",
     .unit = "",
     .format = "%.3g",
     .value = from<&S::field_heating>},
    {.name = "low_field_reduced_field",
     .label = "reduced field of 5% heating",
     .unit = "Td",
     .format = "%.3g",
     .value = from<&S::low_field_reduced_field>},
    {.name = "collisions_per_copy",
     .label = "mean collisions per copy",
     .unit = "",
     .value = from<&S::mean_collisions>,
     .text_line = 27},
    {.name = "simulated_time_per_copy",
     .label = "mean simulated time per copy",
     .unit = "s",
     .value = from<&S::mean_simulated_time>,
     .text_line = 28},
    {.name = "collisions_per_ns",
     .label = "collisions per simulated ns",
     .unit = "1/ns",
     .value = from<&S::collisions_per_ns>,
     .text_line = 29},
    // The text form gives the rotation in lines of its own (format_rotation_text).
    {.name = "rotational_temperature",
     .label = "rotational temperature T_rot",
     .unit = "K",
     .format = "%.4g",
     .value = [](const S& s) { return Estimate{s.rotation.temperature}; },
     .listed = Listed::molecular},
    {.name = "rotational_temperature_error",
     .label = "standard error of T_rot",
     .unit = "K",
     .format = "%.2g",
     .value = [](const S& s) { return Estimate{s.rotation.error}; },
     .listed = Listed::molecular},
};

// The text lines are numbered 1, 2, ... without a gap or a repeat.
constexpr bool text_lines_are_numbered() {
  // Each comparison adds 0 or 1, so this counts the rows that have a text line; rows with 0 are
  // left out.
  int lines = 0;
  for (const FigureRow& f : kFigures) lines += f.text_line > 0;
  for (int line = 1; line <= lines; ++line) {
    int found = 0;
    for (const FigureRow& f : kFigures) found += f.text_line == line;
    if (found != 1) return false;
  }
  return true;
}
static_assert(text_lines_are_numbered(), "every text line of the summary has one figure");

// The error forms of an estimate, in the order they follow its value.
struct ErrorForm {
  // Appended to the row's name to form the key.
  const char* suffix;
  // Stands in place of the row's label, so it does not say which figure the error belongs to; the
  // name does.
  const char* label;
  // Selects the field of the Estimate, so summary_figures can emit all error forms with one loop.
  double Estimate::*member;
};
// The position in this array is the form index that error_name takes. Both users loop to
// std::size, so an added form reaches them without further change.
constexpr ErrorForm kErrorForms[] = {
    {"_error", "standard error between the copies", &Estimate::error},
    {"_ci95", "half-width of the Student-t 95% interval", &Estimate::ci95},
    {"_batch_error", "standard error from the batch means", &Estimate::batch_error},
};

// NAME + suffix of every row, made once and kept for as long as the table
// (the figures hand out their names as plain pointers).
const char* error_name(std::size_t row, std::size_t form) {
  // Built on the first call, with initialization that is thread-safe by the language, and const
  // afterwards. The strings therefore never move and the pointers from c_str stay valid until the
  // program's statics are destroyed.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    // Rows without errors get names too, although they go unused, so that every row takes the same
    // number of slots. Rows must be the outer loop and forms the inner one to match the index
    // below.
    for (const FigureRow& figure_row : kFigures)
      for (const ErrorForm& e : kErrorForms) all.push_back(std::string(figure_row.name) + e.suffix);
    return all;
  }();
  // For drift_velocity, row 8, and form 1 the index is 8 * 3 + 1 = 25, "drift_velocity_ci95".
  // Nothing checks the range: row must be an index into kFigures and form one into kErrorForms.
  return names[row * std::size(kErrorForms) + form].c_str();
}

}  // namespace

// The span views the static table, so it and pointers to its rows may be kept.
std::span<const FigureRow> summary_figure_table() { return kFigures; }

// A linear search that compares contents, not pointers. Names made by error_name, such as
// "mobility_error", are not rows and give nullptr.
const FigureRow* summary_figure_spec(std::string_view name) {
  for (const FigureRow& figure_row : kFigures)
    if (name == figure_row.name) return &figure_row;
  return nullptr;
}

bool listed_in(const FigureRow& figure_row, const PhysicalSummary& s) {
  // There is no default case, so that compilers which warn about unhandled enumerators can point
  // here when Listed grows.
  switch (figure_row.listed) {
    case Listed::always:
      return true;
    case Listed::molecular:
      return s.rotation.molecular;
    case Listed::zero_field:
      return s.zero_field;
    case Listed::encounters:
      return s.encounters_recorded;
  }
  // Reached only by a value that is none of the enumerators; such a row is left out.
  return false;
}

// Both results are string literals, so callers need not copy or free them.
const char* charge_source_text(const PhysicalSummary& s) { return s.charge_from_atoms ? "atom table" : "--charge"; }

std::vector<SummaryFigure> summary_figures(const PhysicalSummary& s) {
  std::vector<SummaryFigure> figures;
  // Counted by index because error_name needs the row's number.
  for (std::size_t row = 0; row < std::size(kFigures); ++row) {
    const FigureRow& figure_row = kFigures[row];
    // A row that is not listed leaves no entry at all, so the length of the result depends on the
    // run. A listed figure without data still gets its entry, with NaN. text_if_constant_field is
    // not consulted, as it concerns the text form only.
    if (!listed_in(figure_row, s)) continue;
    // Evaluated once per row, so the value and its errors come from the same Estimate.
    const Estimate e = figure_row.value(s);
    figures.push_back({figure_row.name, figure_row.label, figure_row.unit, e.value});
    if (figure_row.errors != ErrorForms::estimate) continue;
    for (std::size_t i = 0; i < std::size(kErrorForms); ++i) {
      // Errors are absolute, not relative, and so share the unit of their value. All pointers
      // stored here refer to static storage, so the figures may outlive the summary they came
      // from.
      figures.push_back({error_name(row, i), kErrorForms[i].label, figure_row.unit, e.*kErrorForms[i].member});
    }
  }
  return figures;
}

}  // namespace quorvant
