// The shipped examples by name, and the default example, so that `quorvant run`
// works without a parameter file: the text of examples/default.json, embedded at build time.

#include "study/default_example.hpp"

#include "study/embedded_examples.hpp"

namespace quorvant {

const EmbeddedExample* find_embedded_example(std::string_view name) {
  for (const EmbeddedExample& example : embedded_examples()) {
    if (example.name == name) return &example;
  }
  return nullptr;
}

const std::string& default_example_json() {
  static const std::string text = [] {
    const EmbeddedExample* example = find_embedded_example("default");
    return example == nullptr ? std::string() : std::string(example->text);
  }();
  return text;
}

}  // namespace quorvant
