// Options that name one of the library's choices.

#include "cli/choice_option.hpp"

#include "quorvant/choice_names.hpp"

namespace quorvant::cli {

std::string choice_refusal(const std::string& given, std::span<const char* const> names) {
  return "'" + given + "' is not one of " + choice_list(names);
}

// CLI11 takes an empty string as accepted. The validator copies the span, not the names, so their
// array must outlive it.
CLI::Validator choice_check(std::span<const char* const> names, std::function<bool(const std::string&)> accepts) {
  std::string shown = "{";
  // The size is 1 while only the brace is there: a and b give {a,b}.
  for (const char* name : names) shown += (shown.size() > 1 ? "," : "") + std::string(name);
  shown += "}";
  return CLI::Validator(
      [names, accepts](std::string& text) { return accepts(text) ? std::string() : choice_refusal(text, names); },
      shown);
}

}  // namespace quorvant::cli
