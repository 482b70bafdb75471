// Parts of a split run read back from their JSON result files.

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "io/file_errors.hpp"
#include "io/json_results.hpp"
#include "io/part_file.hpp"
#include "io/results_hash.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/simulation_options.hpp"

namespace quorvant {

namespace {

using nlohmann::json;

// A value written as 3.0 is refused along with text and a missing member, because the JSON library
// parses it as a floating-point number. The return relies on reject_file raising, since the
// iterator may otherwise stand at the end.
std::int64_t whole_member(const json& object, const char* name, const std::string& path) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_number_integer())
    reject_file(path, std::string("\"") + name + "\" must be a whole number");
  return it->get<std::int64_t>();
}

}  // namespace

// The copy range is settled first because the finished copies and the copy of each console line
// are then tested against it. The results are decoded after those lists, and the digest is formed
// last, from what was decoded rather than from the file's text.
PartFile read_part_file(const std::string& path) {
  const json file = parse_json_file(path);
  if (!file.is_object() || !file.contains("part")) {
    reject_file(path,
                "not a part of a split run (no \"part\" object; parts are written by 'quorvant run --copies "
                "A:B --output PART.json')");
  }
  const json& part = file["part"];
  if (!part.is_object()) reject_file(path, "\"part\" must be an object");
  PartFile p;
  p.path = path;
  p.part.first_copy = whole_member(part, "first_copy", path);
  p.part.last_copy = whole_member(part, "last_copy", path);
  p.part.copies = whole_member(part, "copies", path);
  // Copies count from 1 and both ends belong to the part, so 5:8 of 20 passes, while 0:4 and 18:21
  // of 20 are refused.
  if (p.part.first_copy < 1 || p.part.last_copy < p.part.first_copy || p.part.last_copy > p.part.copies) {
    reject_file(path, "the copies of the part (" + std::to_string(p.part.first_copy) + ":" +
                          std::to_string(p.part.last_copy) + " of " + std::to_string(p.part.copies) +
                          ") are not a range within the run");
  }
  // The contains test has to come before the subscript here and below: reading an absent key of a
  // const json object is undefined, it does not yield null.
  if (!part.contains("inputs_hash") || !part["inputs_hash"].is_string()) reject_file(path, "\"inputs_hash\" missing");
  p.part.inputs_hash = part["inputs_hash"].get<std::string>();
  if (!file.contains("inputs") || !file["inputs"].is_object()) reject_file(path, "no \"inputs\" object");
  // The dump is compact and has its keys sorted, so spacing and member order in the file do not
  // affect this text.
  p.part.inputs_json = file["inputs"].dump();
  p.track_every = file.contains("track_every") ? whole_member(file, "track_every", path) : 1;
  if (p.track_every < 0) {
    reject_file(path, "\"track_every\" must be 0 (no step histories) or a step interval of at least 1 (it is " +
                          std::to_string(p.track_every) + ")");
  }

  if (!file.contains("finished_copies") || !file["finished_copies"].is_array()) {
    reject_file(path, "\"finished_copies\" must be a list");
  }
  for (const json& k : file["finished_copies"]) {
    if (!k.is_number_integer() || k.get<std::int64_t>() < p.part.first_copy ||
        k.get<std::int64_t>() > p.part.last_copy) {
      reject_file(path, "\"finished_copies\" holds a copy outside the part's range");
    }
    p.finished_copies.push_back(k.get<std::int64_t>());
  }
  // The two lists are parallel: entry i of "line_copies" tells which copy printed line i of
  // "console", so unequal lengths would attach lines to the wrong copies.
  if (!file.contains("console") || !file["console"].is_array() || !part.contains("line_copies") ||
      !part["line_copies"].is_array() || part["line_copies"].size() != file["console"].size()) {
    reject_file(path, "\"console\" and \"part\".\"line_copies\" must be lists of the same length");
  }
  for (const json& line : file["console"]) {
    if (!line.is_string()) reject_file(path, "\"console\" must hold strings");
    p.console.push_back(line.get<std::string>());
  }
  for (const json& copy : part["line_copies"]) {
    // 0 (the prologue) or a copy of the part.
    if (!copy.is_number_integer() || (copy.get<std::int64_t>() != 0 && (copy.get<std::int64_t>() < p.part.first_copy ||
                                                                        copy.get<std::int64_t>() > p.part.last_copy))) {
      reject_file(path, "\"line_copies\" must hold 0 or copies of the part");
    }
    p.part.line_copies.push_back(static_cast<double>(copy.get<std::int64_t>()));
  }
  // Without this member the scheme stays at the default in PartFile, RotationScheme::written.
  if (file.contains("rotation")) {
    if (!file["rotation"].is_string()) reject_file(path, "\"rotation\" must be the name of a rotation scheme");
    const std::string name = file["rotation"].get<std::string>();
    const std::optional<RotationScheme> scheme = rotation_scheme_from_name(name);
    if (!scheme) {
      reject_file(path, "\"rotation\" names no rotation scheme (\"" + name + "\"; the schemes are " +
                            choice_list(rotation_scheme_names(), "\"", " and ") + ")");
    }
    p.rotation = *scheme;
  }
  // Absence leaves 0, which means no cut-off, so a stated 0 is refused rather than taken as a
  // second spelling of none.
  if (file.contains("force_cutoff")) {
    const json& cutoff = file["force_cutoff"];
    if (!cutoff.is_number() || !(cutoff.get<double>() > 0) || !std::isfinite(cutoff.get<double>()))
      reject_file(path, "\"force_cutoff\" must be a positive radius in metres");
    p.force_cutoff = cutoff.get<double>();
  }
  if (part.contains("rotation_source")) {
    // The text is matched against the names that rotation_source_name gives. A value that is not a
    // string matches none of them and ends in the same error as an unknown name.
    bool known = false;
    for (RotationSource source : {RotationSource::parameters, RotationSource::option, RotationSource::default_scheme}) {
      if (part["rotation_source"].is_string() &&
          part["rotation_source"].get<std::string>() == rotation_source_name(source)) {
        p.part.rotation_source = source;
        known = true;
      }
    }
    if (!known) reject_file(path, "\"rotation_source\" must be \"parameters\", \"option\" or \"default\"");
  }
  if (part.contains("quat_track")) {
    // The history is wrapped in an object shaped like a result file, so that json_results_of
    // decodes it with the same code as the main results.
    json holder = json::object();
    holder["results"] = json::object({{"quat_track", part["quat_track"]}});
    p.orientation = json_results_of(holder, path);
  }
  p.results = json_results_of(file, path);
  // Parts written before the digest existed hold none; they are read as before.
  if (part.contains("results_hash")) {
    if (!part["results_hash"].is_string()) reject_file(path, "\"results_hash\" must be a string");
    // The digest takes the results, then the finished copies, then the orientation history if
    // there is one. A change to these names, shapes or contents changes what is compared with the
    // stored hash.
    ResultsDigest digest;
    for (const auto& [name, array] : p.results) digest.add(name, array.dims, array.data.data(), array.data.size());
    // The copies enter as a one-dimensional array of doubles: copies 3 and 4 give the shape {2}
    // and the data 3.0, 4.0.
    const std::vector<double> finished(p.finished_copies.begin(), p.finished_copies.end());
    digest.add("finished_copies", {static_cast<std::int64_t>(finished.size())}, finished.data(), finished.size());
    if (const auto it = p.orientation.find("quat_track"); it != p.orientation.end()) {
      digest.add("quat_track", it->second.dims, it->second.data.data(), it->second.data.size());
    }
    // Both texts are only stored here and no mismatch is raised. Without a stored hash both stay
    // empty.
    p.results_hash = part["results_hash"].get<std::string>();
    p.results_digest = digest.text();
  }
  if (p.track_every == 0) {
    // A part without step histories must not hold any, or merging would drop them unnoticed.
    for (const char* name : {"vel_track", "pos_track", "omega_track", "step_time"}) {
      if (p.results.count(name) != 0) {
        reject_file(path, std::string("\"track_every\" is 0 (no step histories), yet the file holds ") + name);
      }
    }
  }
  return p;
}

}  // namespace quorvant
