// The summary as lines for the console.

#include "analysis/summary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/figure_text.hpp"

namespace quorvant {

namespace {

// Lays the summary out for a console. format_summary_text takes the table rows that have a line
// number, in that order, drops those that do not apply to the run and prints each as a padded
// label and a value. line_value forms the value, either by the row's own function or from its
// number, format, unit, errors and note. The rotation lines, the travelling-wave remark, the
// warnings and the errors follow.
void add_line(std::string& text, const std::string& label, const std::string& value) {
  char line[512];
  std::snprintf(line, sizeof line, "%-30s %s\n", label.c_str(), value.c_str());
  text += line;
}

std::string with_unit(const std::string& value, const char* unit) { return *unit ? value + " " + unit : value; }

// "v +/- e unit (95%: +/- c; batch means: +/- b)", v rounded to e's digits.
std::string estimate_text(const Estimate& e, const char* format, const char* unit) {
  std::string text = with_unit(figure_with_error_text(format, e.value, e.error), unit);
  if (!std::isnan(e.value)) {
    text += " (95%: +/- " + error_text(e.ci95) + "; batch means: +/- " + error_text(e.batch_error) + ")";
  }
  return text;
}

// The value of a figure's line: its own text, or the figure in its format
// with its unit (and errors), then its note.
std::string line_value(const FigureRow& figure_row, const PhysicalSummary& s) {
  // A row with its own text function bypasses the format, unit, errors and note altogether.
  if (figure_row.text != nullptr) return figure_row.text(figure_row, s);
  const Estimate e = figure_row.value(s);
  std::string text = figure_row.errors == ErrorForms::estimate
                         ? estimate_text(e, figure_row.format, figure_row.unit)
                         : with_unit(figure_text(figure_row.format, e.value), figure_row.unit);
  if (figure_row.note != nullptr) {
    const std::string note = figure_row.note(s);
    if (!note.empty()) text += " " + note;
  }
  return text;
}

// The figures with a text line, in the order of their lines.
std::vector<const FigureRow*> text_lines() {
  // These are pointers into the table, so summary_figure_table() must hand out storage that
  // outlives this call.
  std::vector<const FigureRow*> lines;
  for (const FigureRow& figure_row : summary_figure_table())
    if (figure_row.text_line > 0) lines.push_back(&figure_row);
  // std::sort does not keep the order of equal keys, so rows that shared a text_line could print
  // in either order.
  std::sort(lines.begin(), lines.end(),
            [](const FigureRow* a, const FigureRow* b) { return a->text_line < b->text_line; });
  return lines;
}

}  // namespace

std::string burn_in_text(const PhysicalSummary& s) {
  // Times are held in seconds and 1e9 turns them into ns: 2.5e-8 prints as 25.
  const std::string cut = "mean " + figure_text("%.3g", s.mean_burn_in_time * 1e9) + " ns cut";
  // A NaN burn_in means that the cut is given as a fraction instead; 0.1 then prints as 10%.
  if (!std::isnan(s.burn_in)) return "first " + figure_text("%.4g", s.burn_in * 1e9) + " ns of each copy (" + cut + ")";
  return "first " + figure_text("%.3g", 100 * s.burn_in_fraction) + "% of each copy's simulated time (" + cut + ")";
}

std::string format_summary_text(const PhysicalSummary& s) {
  std::string text = "--- summary ---\n";
  text +=
      "(+/- is the standard error between the copies, 1 sigma; 95%: the half-width of the Student-t 95% "
      "interval; batch means: the standard error from the batches within the copies)\n";
  for (const FigureRow* figure_row : text_lines()) {
    if (!listed_in(*figure_row, s) || (figure_row->text_if_constant_field && !s.constant_field)) continue;
    add_line(text, figure_row->label, line_value(*figure_row, s));
  }
  text += format_rotation_lines(s.rotation);
  if (!s.constant_field) text += "travelling-wave field: no mobility figures (they need a constant field)\n";
  for (const std::string& warning : s.warnings) text += "warning: " + warning + "\n";
  for (const std::string& error : s.errors) text += "error: " + error + "\n";
  return text;
}

}  // namespace quorvant
