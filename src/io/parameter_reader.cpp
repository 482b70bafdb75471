// Reading parameter files: one JSON object with every input by its name.

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "io/file_errors.hpp"
#include "io/matrix_decode.hpp"
#include "io/owned_parameters.hpp"
#include "io/parameter_errors.hpp"
#include "io/whole_file.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/parameter_file.hpp"

namespace quorvant {

namespace {

using nlohmann::json;

// Parses the text; a name given twice is reported (a plain parse would let
// the later value replace the earlier one).
json parse_object(const std::string& text, const std::string& source) {
  std::string duplicate;
  std::set<std::string> seen;
  const json::parser_callback_t watch_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      const std::string& key = parsed.get_ref<const std::string&>();
      if (!seen.insert(key).second && duplicate.empty()) duplicate = key;
    }
    return true;
  };
  json doc;
  try {
    doc = json::parse(text, watch_keys);
  } catch (const json::parse_error& error) {
    reject_file(source, std::string("not valid JSON (") + error.what() + ")");
  } catch (const json::exception& error) {
    // A number beyond the range of double (1e400) is not a syntax error.
    reject_file(source, std::string("holds a value that cannot be read (") + error.what() + ")");
  }
  if (!doc.is_object()) reject_file(source, "must hold one JSON object with the inputs by their names");
  if (!duplicate.empty()) fail_parameter(source, duplicate, "is given more than once");
  return doc;
}

// Zeros for an omitted in/out input: fix(threadc) rows of Particlevpar (3
// columns), fix(threadc) elements of collisionguest (one column).
MatrixValue sized_for_copies(const InputSpec& input, double threadc, const std::string& source) {
  const double K = std::isfinite(threadc) && threadc > 0 ? std::trunc(threadc) : 0;
  if (K > 0x1p31) {
    fail_parameter(source, input.name,
                   "is left out, and fix(threadc) = " + format_number(K) + " copies are too many to size it; give it");
  }
  const auto rows = static_cast<std::int64_t>(K);
  const std::int64_t cols = input.in_out_array == &ParameterRecord::Particlevpar ? 3 : 1;
  return MatrixValue{rows, cols, std::vector<double>(static_cast<std::size_t>(rows * cols), 0.0)};
}

// The scheme "rotation" names, letter for letter.
RotationScheme rotation_of(const json& value, const std::string& source) {
  const std::string names = choice_list(rotation_scheme_names(), "\"");
  if (!value.is_string()) reject_file(source, "\"rotation\" must be the name of a rotation scheme, " + names);
  const std::string name = value.get<std::string>();
  const std::optional<RotationScheme> scheme = rotation_scheme_from_name(name);
  if (!scheme) reject_file(source, "\"rotation\" must be " + names + " (it is \"" + name + "\")");
  return *scheme;
}

}  // namespace

OwnedParameters parse_parameters(const std::string& text, const std::string& source) {
  const json doc = parse_object(text, source);
  OwnedParameters owned;
  owned.storage.resize(kInputs.size());
  for (const auto& [key, value] : doc.items()) {
    if (key == "description") {
      if (!value.is_string()) reject_file(source, "\"description\" must be a string");
      owned.description = value.get<std::string>();
      continue;
    }
    if (key == "rotation") {
      owned.rotation = rotation_of(value, source);
      continue;
    }
    if (input_number(key) == 0) reject_file(source, "unknown input name '" + key + "'");
  }
  for (const InputSpec& input : kInputs) {
    const auto it = doc.find(input.name);
    if (it == doc.end() && input.kind == InputKind::in_out_array) {
      // The results written in place may be left out: they are sized for the
      // copies (threadc comes earlier in input order).
      store_input(owned, input, sized_for_copies(input, owned.record.threadc, source));
      continue;
    }
    if (it == doc.end()) fail_parameter(source, input.name, "is missing");
    MatrixValue m = decode_matrix(*it, source, input.name);
    check_parameter_shape(input, m.rows, m.cols, source);
    store_input(owned, input, std::move(m));
  }
  return owned;
}

OwnedParameters read_parameter_file(const std::string& path) {
  return parse_parameters(read_whole_file(path, "cannot open the file for reading"), path);
}

}  // namespace quorvant
