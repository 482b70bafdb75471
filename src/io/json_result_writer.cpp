// Result files in JSON: the console lines and every result.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/atomic_write.hpp"
#include "io/file_text.hpp"
#include "io/result_values.hpp"
#include "io/results_hash.hpp"
#include "quorvant/result_file.hpp"

namespace quorvant {

namespace {

void append_result_json(std::string& out, const ResultValue& result, const char* indent = "    ") {
  out += indent + json_string(result.name) + ": {\"size\": [";
  for (std::size_t i = 0; i < result.dims.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(result.dims[i]);
  }
  out += "], \"data\": [";
  for (std::size_t i = 0; i < result.count; ++i) {
    if (i > 0) out += ", ";
    out += format_number(result.data[i]);
  }
  out += "]}";
}

// The digest of what a part holds, in the order of the names, as a reader
// finds them: the results with the encounter record, the finished copies,
// then the orientation history.
std::string part_results_hash(const std::vector<ResultValue>& values, const ResultArrays& results,
                              const std::vector<std::int64_t>& finished_numbers) {
  std::vector<ResultValue> sorted = values;
  if (const std::optional<ResultValue> encounters = encounter_track_value(results)) sorted.push_back(*encounters);
  std::sort(sorted.begin(), sorted.end(),
            [](const ResultValue& a, const ResultValue& b) { return std::string_view(a.name) < b.name; });
  ResultsDigest digest;
  for (const ResultValue& v : sorted) digest.add(v.name, v.dims, v.data, v.count);
  std::vector<double> finished(finished_numbers.begin(), finished_numbers.end());
  digest.add("finished_copies", {static_cast<std::int64_t>(finished.size())}, finished.data(), finished.size());
  if (!results.quat_track.dims().empty()) {
    digest.add("quat_track", results.quat_track.dims(), results.quat_track.data(), results.quat_track.numel());
  }
  return digest.text();
}

}  // namespace

std::string format_results(const ParameterRecord& params, const ResultArrays& results,
                           const std::vector<std::string>& console_lines, const std::string& summary_json,
                           const RunPart* part) {
  // Whether every copy finished, and which did (a run may have been stopped).
  const std::vector<std::int64_t> finished = finished_copy_numbers(results);
  const bool complete = finished.size() == results.copy_finished.size();
  std::string finished_text;
  // A part numbers its copies from its first.
  const std::int64_t offset = part != nullptr ? part->first_copy - 1 : 0;
  std::vector<std::int64_t> finished_numbers;
  for (std::int64_t k : finished) {
    finished_text += (finished_text.empty() ? "" : ", ") + std::to_string(offset + k);
    finished_numbers.push_back(offset + k);
  }
  const std::vector<ResultValue> values = result_values(params, results);
  std::string out = "{\n  \"complete\": " + std::string(complete ? "true" : "false") + ",\n";
  out += "  \"finished_copies\": [" + finished_text + "],\n";
  // Only a scheme other than the written one is named, so that a default
  // run's file is what it always was.
  if (results.rotation != RotationScheme::written)
    out += "  \"rotation\": \"" + std::string(rotation_scheme_name(results.rotation)) + "\",\n";
  // The force cut-off, when the run had one (a default run's file is as it was).
  if (results.force_cutoff > 0) out += "  \"force_cutoff\": " + format_number(results.force_cutoff) + ",\n";
  if (results.track_every != 1) out += "  \"track_every\": " + std::to_string(results.track_every) + ",\n";
  if (part != nullptr) {
    out += "  \"part\": {\"first_copy\": " + std::to_string(part->first_copy) +
           ", \"last_copy\": " + std::to_string(part->last_copy) + ", \"copies\": " + std::to_string(part->copies) +
           ", \"inputs_hash\": " + json_string(part->inputs_hash) +
           ", \"results_hash\": " + json_string(part_results_hash(values, results, finished_numbers)) +
           ",\n    \"line_copies\": [";
    for (std::size_t i = 0; i < part->line_copies.size(); ++i) {
      if (i > 0) out += ", ";
      out += format_number(part->line_copies[i]);
    }
    out += "]";
    if (part->rotation_source != RotationSource::unknown)
      out += ", \"rotation_source\": " + json_string(rotation_source_name(part->rotation_source));
    // The orientation history is no result, but the summary of the merged run needs it.
    if (!results.quat_track.dims().empty()) {
      out += ",\n";
      append_result_json(out, ResultValue{"quat_track", results.quat_track.dims(), results.quat_track.data(),
                                          results.quat_track.numel()});
    }
    out += "},\n";
  }
  if (!summary_json.empty()) {
    std::string_view summary = summary_json;
    if (summary.back() == '\n') summary.remove_suffix(1);
    out += "  \"summary\": " + std::string(summary) + ",\n";
  }
  out += "  \"console\": [";
  for (std::size_t i = 0; i < console_lines.size(); ++i) {
    std::string_view line = console_lines[i];
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    out += i > 0 ? ",\n    " : "\n    ";
    out += json_string(std::string(line));
  }
  out += console_lines.empty() ? "],\n" : "\n  ],\n";
  out += "  \"results\": {\n";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ",\n";
    append_result_json(out, values[i]);
  }
  out += "\n  }";
  // The encounter record is no result: it stands beside them, written as one is.
  if (const std::optional<ResultValue> encounters = encounter_track_value(results)) {
    out += ",\n";
    append_result_json(out, *encounters, "  ");
  }
  if (part != nullptr) {
    // The parameter object, indented one level deeper.
    std::string inputs = part->inputs_json;
    while (!inputs.empty() && inputs.back() == '\n') inputs.pop_back();
    std::string indented;
    for (char c : inputs) {
      indented += c;
      if (c == '\n') indented += "  ";
    }
    out += ",\n  \"inputs\": " + indented;
  }
  out += "\n}\n";
  return out;
}

void write_result_file(const std::string& path, const ParameterRecord& params, const ResultArrays& results,
                       const std::vector<std::string>& console_lines, const std::string& summary_json,
                       const RunPart* part) {
  write_text_atomically(path, format_results(params, results, console_lines, summary_json, part));
}

}  // namespace quorvant
