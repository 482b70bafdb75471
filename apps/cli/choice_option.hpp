#pragma once
// Options whose text names one of the library's choices (a rotation scheme,
// an ion model, a structure format): the library's reader decides which
// texts are accepted, and its list of names makes the help and the refusal.

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "quorvant/quorvant.hpp"

namespace quorvant::cli {

// "'X' is not one of a, b or c".
std::string choice_refusal(const std::string& given, std::span<const char* const> names);

// The check of such an option: accepted when `accepts` takes the text; the
// help shows {a,b,c}.
CLI::Validator choice_check(std::span<const char* const> names, std::function<bool(const std::string&)> accepts);

template <class Choice>
CLI::Validator choice_check(std::span<const char* const> names, std::optional<Choice> (*from_name)(std::string_view)) {
  return choice_check(names, [from_name](const std::string& text) { return from_name(text).has_value(); });
}

// The choice the checked text of `option` names. Options filled in by code
// skip the check; a text that names none is refused here as the check does.
template <class Choice>
Choice chosen(std::optional<Choice> (*from_name)(std::string_view), const std::string& text, const char* option,
              std::span<const char* const> names) {
  const std::optional<Choice> choice = from_name(text);
  if (!choice) host_raise_error(kBadInputIdentifier, std::string(option) + ": " + choice_refusal(text, names));
  return *choice;
}

}  // namespace quorvant::cli
