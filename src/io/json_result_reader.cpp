// Result files in JSON read back: the "results" object.

#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "io/file_errors.hpp"
#include "io/file_text.hpp"
#include "io/json_results.hpp"
#include "io/result_reader.hpp"
#include "io/result_values.hpp"
#include "io/whole_file.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

// Integers are converted to double as well. The only strings accepted are those non_finite_value
// knows; anything else, null and booleans included, rejects the file.
double json_number(const nlohmann::json& value, const std::string& path, const std::string& name) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    if (const std::optional<double> special = non_finite_value(value.get_ref<const std::string&>())) return *special;
  }
  reject_file(path, "result " + name + " holds a value that is not a number");
}

}  // namespace

LoadedResults read_json_results(const std::string& path) { return json_results_of(parse_json_file(path), path); }

nlohmann::json parse_json_file(const std::string& path) {
  // The final false turns off the parser's exceptions: malformed text yields a discarded value,
  // which the next check reports with the path.
  nlohmann::json file =
      nlohmann::json::parse(read_whole_file(path, "cannot open the file", kMaxResultFileBytes), nullptr, false);
  if (file.is_discarded()) reject_file(path, "not a JSON file");
  return file;
}

LoadedResults json_results_of(const nlohmann::json& file, const std::string& path) {
  // The order of the tests matters: operator[] on a const object needs the key to exist, so
  // contains must come first.
  if (!file.is_object() || !file.contains("results") || !file["results"].is_object()) {
    reject_file(path, "no \"results\" object (is it a result file?)");
  }
  LoadedResults loaded = json_arrays_of(file["results"], path);
  // The encounter record stands beside the results, in their form.
  if (file.contains(kEncounterTrackName)) {
    // json_arrays_of expects an object of named arrays, so the record is wrapped in a one-member
    // object to pass the same checks. It replaces an array of that name found in the results.
    nlohmann::json beside = nlohmann::json::object();
    beside[kEncounterTrackName] = file[kEncounterTrackName];
    LoadedResults record = json_arrays_of(beside, path);
    loaded[kEncounterTrackName] = std::move(record[kEncounterTrackName]);
  }
  return loaded;
}

// Each entry becomes its dimensions plus a flat list of values, kept in file order. The first bad
// entry rejects the whole file.
LoadedResults json_arrays_of(const nlohmann::json& arrays, const std::string& path) {
  LoadedResults loaded;
  for (const auto& [name, entry] : arrays.items()) {
    if (!entry.is_object() || !entry.contains("size") || !entry.contains("data") || !entry["size"].is_array() ||
        !entry["data"].is_array()) {
      reject_file(path, "result " + name + " needs \"size\" and \"data\" lists");
    }
    LoadedArray array;
    // Running product of the extents: a size of [3, 4] takes it from 1 to 3 to 12. An empty size
    // list leaves 1, so one value is expected; a zero extent requires an empty data list.
    std::int64_t count = 1;
    for (const nlohmann::json& d : entry["size"]) {
      // A size written as 3.0 is rejected too, since the parser stores it as a floating-point
      // number.
      if (!d.is_number_integer() || d.get<std::int64_t>() < 0) reject_file(path, "result " + name + " has a bad size");
      const std::int64_t extent = d.get<std::int64_t>();
      // No list of values in a file can be that long; the product would overflow.
      if (extent > 0 && count > std::numeric_limits<std::int64_t>::max() / extent) {
        reject_file(path, "result " + name + " has a size too large for any file");
      }
      array.dims.push_back(extent);
      count *= extent;
    }
    for (const nlohmann::json& x : entry["data"]) array.data.push_back(json_number(x, path, name));
    // With size [3, 4], 11 or 13 values are refused, so dims and data agree in every array
    // returned.
    if (static_cast<std::int64_t>(array.data.size()) != count) {
      reject_file(path, "result " + name + " has " + std::to_string(array.data.size()) + " values for its size");
    }
    loaded[name] = std::move(array);
  }
  return loaded;
}

}  // namespace quorvant
