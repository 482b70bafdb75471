// The text summary shows nothing that the JSON summary lacks: every line of
// the text is a figure of the JSON object with the same value (to the digits
// printed), its words or one of its warnings, for each ion model and
// rotation scheme. The MAT, Octave and Python forms are made from the same
// figures and words (tests/apps/result_files_test.cpp, tests/mex,
// tests/python).

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/summary.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"
#include "support/hosts.hpp"

namespace quorvant {
namespace {

using nlohmann::json;

struct Number {
  std::string text;  // as printed, or "n/a"
  std::size_t end = 0;
};

// The numbers of a text in order ("n/a" counts as one).
std::vector<Number> numbers_in(const std::string& text) {
  static const std::regex number(R"(n/a|[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?)");
  std::vector<Number> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
    found.push_back({it->str(), static_cast<std::size_t>(it->position() + it->length())});
  }
  return found;
}

// Half a unit of the last digit printed.
double half_unit(const std::string& token) {
  const std::size_t e = token.find_first_of("eE");
  const std::string mantissa = token.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : std::stoi(token.substr(e + 1));
  const std::size_t point = mantissa.find('.');
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  return 0.5 * std::pow(10.0, exponent - decimals);
}

// A printed number against the JSON member (times `scale`, 100 for a
// percentage), to half a unit of its last digit or of `rounded_to` (the
// error a figure is rounded to).
void expect_shown(const std::string& token, const json& summary, const std::string& name, double scale = 1,
                  const std::string& rounded_to = "") {
  SCOPED_TRACE(name + " printed as " + token);
  ASSERT_TRUE(summary.contains(name));
  if (token == "n/a") {
    EXPECT_TRUE(summary[name].is_null());
    return;
  }
  ASSERT_TRUE(summary[name].is_number());
  const double printed = std::stod(token);
  const double value = summary[name].get<double>() * scale;
  const double unit =
      rounded_to.empty() || rounded_to == "n/a" ? half_unit(token) : std::fmax(half_unit(token), half_unit(rounded_to));
  EXPECT_LE(std::fabs(printed - value), unit * (1 + 1e-9));
}

// The number right after `marker` in `text`, if the marker is there.
std::string number_after(const std::string& text, const std::string& marker) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) return "";
  const std::vector<Number> n = numbers_in(text.substr(at + marker.size()));
  return n.empty() ? "" : n.front().text;
}

const FigureRow* row_labelled(const std::string& label) {
  for (const FigureRow& row : summary_figure_table())
    if (label == row.label) return &row;
  return nullptr;
}

// One figure line of the text against the JSON object.
void check_figure_line(const FigureRow& row, const std::string& value, const json& summary) {
  const std::string name = row.name;
  SCOPED_TRACE(name + ": " + value);
  ASSERT_TRUE(summary.contains(name)) << "the text shows a figure the JSON lacks";
  if (name == "burn_in") {
    EXPECT_EQ(value, summary["burn_in_rule"].get<std::string>());
    return;
  }
  const std::vector<Number> n = numbers_in(value);
  ASSERT_FALSE(n.empty());
  const bool percent = n.front().end < value.size() && value[n.front().end] == '%';
  const bool with_error = row.errors == ErrorForms::estimate || name == "cross_section_ratio";
  expect_shown(n.front().text, summary, name, percent ? 100 : 1, with_error ? number_after(value, "+/- ") : "");
  if (name == "charge") {
    EXPECT_NE(value.find("(" + summary["charge_source"].get<std::string>() + ")"), value.npos);
  }
  if (row.errors == ErrorForms::estimate) {
    expect_shown(number_after(value, "+/- "), summary, name + "_error");
    if (value.find("95%") != value.npos) {
      expect_shown(number_after(value, "95%: +/- "), summary, name + "_ci95");
      expect_shown(number_after(value, "batch means: +/- "), summary, name + "_batch_error");
    }
  }
  if (name == "cross_section_ratio") expect_shown(number_after(value, "+/- "), summary, "cross_section_ratio_error");
  if (value.find("% above T") != value.npos)
    expect_shown(number_after(value, "Wannier; "), summary, "field_heating", 100);
  if (value.find("sphere R = ") != value.npos) expect_shown(number_after(value, "R = "), summary, "interaction_radius");
  if (value.find("(asked: ") != value.npos) {
    expect_shown(number_after(value, "(asked: "), summary, "precision_target", 100);
    EXPECT_TRUE(summary.contains("precision_of"));
  }
}

// Every line of the text against the JSON object.
void expect_text_within_json(const std::string& text, const json& summary) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> warnings, errors;
  std::getline(lines, line);
  EXPECT_EQ(line, "--- summary ---");
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("(+/- is the standard error between the copies, 1 sigma;", 0), 0u) << line;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    if (line.rfind("warning: ", 0) == 0) {
      warnings.push_back(line.substr(9));
    } else if (line.rfind("error: ", 0) == 0) {
      errors.push_back(line.substr(7));
    } else if (line.rfind("travelling-wave field", 0) == 0) {
      EXPECT_FALSE(summary["constant_field"].get<bool>());
    } else {
      ASSERT_GT(line.size(), 31u);
      std::string label = line.substr(0, 30);
      label.erase(label.find_last_not_of(' ') + 1);
      const std::string value = line.substr(31);
      if (label == "rotation scheme") {
        EXPECT_EQ(value, summary["rotation_scheme"].get<std::string>());
      } else if (label == "rotational temperature T_rot") {
        expect_shown(numbers_in(value).front().text, summary, "rotational_temperature", 1, number_after(value, "+/- "));
        if (value.find("+/- ") != value.npos)
          expect_shown(number_after(value, "+/- "), summary, "rotational_temperature_error");
      } else if (const FigureRow* row = row_labelled(label)) {
        check_figure_line(*row, value, summary);
      } else {
        ADD_FAILURE() << "a text line that is not in the JSON summary";
      }
    }
  }
  EXPECT_EQ(warnings, summary["warnings"].get<std::vector<std::string>>());
  EXPECT_EQ(errors, summary.contains("errors") ? summary["errors"].get<std::vector<std::string>>()
                                               : std::vector<std::string>{});
}

struct Case {
  const char* example;
  RotationScheme scheme;
  double field_factor;  // of the example's E_0
};

std::string case_name(const ::testing::TestParamInfo<Case>& param_info) {
  const Case& c = param_info.param;
  return std::string(c.example) + "_" + rotation_scheme_name(c.scheme) + (c.field_factor == 0 ? "_zero_field" : "");
}

class SummaryForms : public ::testing::TestWithParam<Case> {};

TEST_P(SummaryForms, TheTextShowsOnlyWhatTheJsonHolds) {
  const Case c = GetParam();
  OwnedParameters owned = testing::cut_example(c.example, 3, 60);
  set_scalar_input(owned, "E_0", owned.record.E_0 * c.field_factor);
  omp_set_dynamic(0);
  omp_set_num_threads(2);
  SimulationOptions options;
  options.rotation = c.scheme;
  options.record_orientation = true;
  options.record_encounters = true;
  testing::RecordingHost host;
  ResultArrays results;
  Quorvant(owned.record, host, results, options);
  SummaryOptions summary_options;
  summary_options.precision_target = 0.5;
  const PhysicalSummary s = compute_summary(owned.record, results, summary_options);
  const std::string text = format_summary_text(s);
  const json summary = json::parse(format_summary_json(s));
  SCOPED_TRACE(text);
  expect_text_within_json(text, summary);
  // A molecular run names its rotation and gives T_rot with either scheme.
  EXPECT_EQ(summary.contains("rotation_scheme"), s.rotation.molecular);
  if (s.rotation.molecular) {
    EXPECT_TRUE(summary["rotational_temperature"].is_number());
  }
}

INSTANTIATE_TEST_SUITE_P(ModelsAndSchemes, SummaryForms,
                         ::testing::Values(Case{"default", RotationScheme::written, 1},
                                           Case{"default", RotationScheme::written, 0},
                                           Case{"hard_sphere", RotationScheme::written, 1},
                                           Case{"hard_sphere", RotationScheme::conserving, 1},
                                           Case{"hard_sphere", RotationScheme::written, 0},
                                           Case{"trajectory", RotationScheme::written, 1},
                                           Case{"trajectory", RotationScheme::conserving, 1},
                                           Case{"trajectory", RotationScheme::conserving, 0}),
                         case_name);

}  // namespace
}  // namespace quorvant
