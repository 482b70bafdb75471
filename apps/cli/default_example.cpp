// The default example, so that `quorvant run` works without a parameter
// file: the text of examples/default.json, embedded at build time.

#include "cli/default_example.hpp"

#include "cli/embedded_examples.hpp"

namespace quorvant::cli {

const std::string& default_example_json() {
  static const std::string text = [] {
    const EmbeddedExample* example = find_embedded_example("default");
    return example == nullptr ? std::string() : std::string(example->text);
  }();
  return text;
}

}  // namespace quorvant::cli
