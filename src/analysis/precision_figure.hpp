#pragma once
// Which cross section a run to precision aims at: the one from the drift
// (Mason-Schamp) or the one from the encounters. The encounters' is the
// default where the run keeps the encounter record: its error does not grow
// as the field falls, the drift's does (as 1/E).

#include <optional>
#include <string>

namespace quorvant {

enum class PrecisionFigure {
  automatic,   // the encounters' where the run keeps the encounter record, else the drift's
  drift,       // the Mason-Schamp cross section from the drift velocity
  encounters,  // the cross section from the encounters
};

// The figure that `asked` stands for in a run with or without the encounter
// record (automatic becomes one of the other two; an explicit choice stays).
PrecisionFigure settled_precision_figure(PrecisionFigure asked, bool has_encounters);

// "drift", "encounters" or "automatic", as --precision-of takes them.
const char* precision_figure_name(PrecisionFigure figure);
// The figure of a name above; none for any other text.
std::optional<PrecisionFigure> precision_figure_named(const std::string& name);

}  // namespace quorvant
