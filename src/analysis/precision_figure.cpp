// The names of the figures a run to precision can aim at.

#include "analysis/precision_figure.hpp"

namespace quorvant {

PrecisionFigure settled_precision_figure(PrecisionFigure asked, bool has_encounters) {
  if (asked != PrecisionFigure::automatic) return asked;
  return has_encounters ? PrecisionFigure::encounters : PrecisionFigure::drift;
}

const char* precision_figure_name(PrecisionFigure figure) {
  switch (figure) {
    case PrecisionFigure::drift:
      return "drift";
    case PrecisionFigure::encounters:
      return "encounters";
    case PrecisionFigure::automatic:
      break;
  }
  return "automatic";
}

std::optional<PrecisionFigure> precision_figure_named(const std::string& name) {
  for (const PrecisionFigure f : {PrecisionFigure::automatic, PrecisionFigure::drift, PrecisionFigure::encounters}) {
    if (name == precision_figure_name(f)) return f;
  }
  return std::nullopt;
}

}  // namespace quorvant
