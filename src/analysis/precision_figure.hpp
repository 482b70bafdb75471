#pragma once
// Which cross section a run to precision aims at: the one from the drift
// (Mason-Schamp) or the one from the encounters. The encounters' is the
// default where the run keeps the encounter record: its error does not grow
// as the field falls, the drift's does (as 1/E).

#include <optional>
#include <span>
#include <string_view>

namespace quorvant {

enum class PrecisionFigure {
  drift,       // the Mason-Schamp cross section from the drift velocity
  encounters,  // the cross section from the encounters
  automatic,   // the encounters' where the run keeps the encounter record, else the drift's
};

// The figure that `asked` stands for in a run with or without the encounter
// record (automatic becomes one of the other two; an explicit choice stays).
PrecisionFigure settled_precision_figure(PrecisionFigure asked, bool has_encounters);

// "drift" or "encounters", as --precision-of and the summary name them
// ("automatic" for the default that is not settled yet).
const char* precision_figure_name(PrecisionFigure figure);
// The figure of one of precision_figure_names(); none for any other text.
std::optional<PrecisionFigure> precision_figure_from_name(std::string_view name);
// The names one can choose: drift, encounters.
std::span<const char* const> precision_figure_names();

}  // namespace quorvant
