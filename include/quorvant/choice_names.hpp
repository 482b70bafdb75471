#pragma once
// The names of a choice (a rotation scheme, an ion model, a gas, a structure
// format) as one piece of text for help and messages. Each choice keeps its
// own list of names beside the function that reads a name, so that a help
// text, a refusal and the reader never disagree.

#include <span>
#include <string>
#include <string_view>

namespace quorvant {

// "a, b or c": the names in order, each between `quote` marks, the last two
// joined by `last_joint` (" or ", " and ").
inline std::string choice_list(std::span<const char* const> names, std::string_view quote = "",
                               std::string_view last_joint = " or ") {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? last_joint : std::string_view(", ");
    text += quote;
    text += names[i];
    text += quote;
  }
  return text;
}

}  // namespace quorvant
