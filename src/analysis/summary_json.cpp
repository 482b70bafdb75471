// The summary as one line of JSON.

#include "analysis/summary.hpp"

#include <cmath>
#include <cstdio>
#include <string>

#include "io/file_text.hpp"

namespace quorvant {

// Builds one JSON object in a single pass: the figures come first, as numbers or null, then the
// worded members as booleans, strings or arrays, and a newline closes the line.
std::string format_summary_json(const PhysicalSummary& s) {
  std::string text = "{";
  for (const SummaryFigure& figure : summary_figures(s)) {
    char value[40];
    // JSON has no NaN or infinity, so both become null; 17 significant digits let a double be read
    // back exactly.
    if (std::isfinite(figure.value)) {
      std::snprintf(value, sizeof value, "%.17g", figure.value);
    } else {
      std::snprintf(value, sizeof value, "null");
    }
    // A length of 1 means that only the opening brace is there, so the first figure takes no
    // comma.
    text += text.size() == 1 ? "\"" : ", \"";
    text += figure.name;
    text += "\": ";
    text += value;
  }
  for (const SummaryText& member : summary_texts(s)) {
    text += ", " + json_string(member.name) + ": ";
    switch (member.kind) {
      case SummaryText::Kind::truth:
        text += member.truth ? "true" : "false";
        break;
      case SummaryText::Kind::text:
        text += json_string(member.lines.front());
        break;
      case SummaryText::Kind::list:
        text += "[";
        for (std::size_t i = 0; i < member.lines.size(); ++i)
          text += (i > 0 ? ", " : "") + json_string(member.lines[i]);
        text += "]";
        break;
    }
  }
  text += "}\n";
  return text;
}

}  // namespace quorvant
