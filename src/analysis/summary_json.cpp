// The summary as one line of JSON.

#include "analysis/summary.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "io/file_text.hpp"

namespace quorvant {

std::string format_summary_json(const PhysicalSummary& s) {
  std::string text = "{";
  for (const SummaryFigure& figure : summary_figures(s)) {
    char value[40];
    if (std::isfinite(figure.value)) {
      std::snprintf(value, sizeof value, "%.17g", figure.value);
    } else {
      std::snprintf(value, sizeof value, "null");
    }
    text += text.size() == 1 ? "\"" : ", \"";
    text += figure.name;
    text += "\": ";
    text += value;
  }
  text += std::string(", \"constant_field\": ") + (s.constant_field ? "true" : "false");
  text += ", \"charge_source\": " + json_string(charge_source_text(s));
  text += ", \"burn_in_rule\": " + json_string(burn_in_text(s));
  text += ", \"warnings\": [";
  for (std::size_t i = 0; i < s.warnings.size(); ++i) text += (i > 0 ? ", " : "") + json_string(s.warnings[i]);
  text += "]";
  // Only when there are any: a sound run's summary is as it always was.
  if (!s.errors.empty()) {
    text += ", \"errors\": [";
    for (std::size_t i = 0; i < s.errors.size(); ++i) text += (i > 0 ? ", " : "") + json_string(s.errors[i]);
    text += "]";
  }
  if (!std::isnan(s.precision_target))
    text += ", \"precision_of\": " + json_string(precision_figure_name(s.precision_figure));
  if (s.rotation.molecular && s.rotation.scheme != RotationScheme::written)
    text += ", \"rotation_scheme\": " + json_string(rotation_scheme_name(s.rotation.scheme));
  // Only when a file or an option chose the scheme: the default run's summary is as it always was.
  if (s.rotation.molecular &&
      (s.rotation.source == RotationSource::parameters || s.rotation.source == RotationSource::option))
    text += ", \"rotation_source\": " + json_string(rotation_source_name(s.rotation.source));
  text += "}\n";
  return text;
}

}  // namespace quorvant
