// The members of the summary that are words: one list for every form.

#include <cmath>

#include "analysis/summary.hpp"

namespace quorvant {

std::vector<SummaryText> summary_texts(const PhysicalSummary& s) {
  using Kind = SummaryText::Kind;
  std::vector<SummaryText> texts;
  texts.push_back({"constant_field", Kind::truth, s.constant_field, {}});
  texts.push_back({"charge_source", Kind::text, false, {charge_source_text(s)}});
  texts.push_back({"burn_in_rule", Kind::text, false, {burn_in_text(s)}});
  texts.push_back({"warnings", Kind::list, false, s.warnings});
  // Only when there are any: a sound run's summary has none.
  if (!s.errors.empty()) texts.push_back({"errors", Kind::list, false, s.errors});
  if (!std::isnan(s.precision_target))
    texts.push_back({"precision_of", Kind::text, false, {precision_figure_name(s.precision_figure)}});
  if (s.rotation.molecular)
    texts.push_back({"rotation_scheme", Kind::text, false, {rotation_scheme_name(s.rotation.scheme)}});
  // Only when a file or an option chose the scheme: the default run's summary is as it always was.
  if (s.rotation.molecular &&
      (s.rotation.source == RotationSource::parameters || s.rotation.source == RotationSource::option))
    texts.push_back({"rotation_source", Kind::text, false, {rotation_source_name(s.rotation.source)}});
  return texts;
}

}  // namespace quorvant
