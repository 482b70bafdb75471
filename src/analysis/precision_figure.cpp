// The names of the figures a run to precision can aim at.

#include "analysis/precision_figure.hpp"

#include <array>
#include <cstddef>

namespace quorvant {

namespace {

// In the order of PrecisionFigure, the choosable ones.
constexpr std::array<const char*, 2> kFigureNames = {"drift", "encounters"};

}  // namespace

PrecisionFigure settled_precision_figure(PrecisionFigure asked, bool has_encounters) {
  if (asked != PrecisionFigure::automatic) return asked;
  return has_encounters ? PrecisionFigure::encounters : PrecisionFigure::drift;
}

const char* precision_figure_name(PrecisionFigure figure) {
  const auto i = static_cast<std::size_t>(figure);
  return i < kFigureNames.size() ? kFigureNames[i] : "automatic";
}

std::optional<PrecisionFigure> precision_figure_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kFigureNames.size(); ++i) {
    if (name == kFigureNames[i]) return static_cast<PrecisionFigure>(i);
  }
  return std::nullopt;
}

std::span<const char* const> precision_figure_names() { return kFigureNames; }

}  // namespace quorvant
