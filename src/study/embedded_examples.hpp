#pragma once
// The parameter sets shipped in examples/*.json, embedded at build time.

#include <string_view>
#include <vector>

namespace quorvant {

struct EmbeddedExample {
  std::string_view name;  // the file name without ".json"
  std::string_view text;  // the file's text, byte for byte
};

// Sorted by name.
const std::vector<EmbeddedExample>& embedded_examples();

// nullptr when there is no example of that name.
const EmbeddedExample* find_embedded_example(std::string_view name);

}  // namespace quorvant
