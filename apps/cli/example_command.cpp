// The example catalogue: the parameter sets of examples/*.json, embedded in
// the program, listed one per line or printed whole.

#include "cli/example_command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/exit_codes.hpp"
#include "study/embedded_examples.hpp"

namespace quorvant::cli {

namespace {

// Keeps the period and drops the space after it: "One. Two." gives "One.". Text without a period
// followed by a space comes back whole.
std::string first_sentence(const std::string& text) {
  const std::size_t end = text.find(". ");
  return end == std::string::npos ? text : text.substr(0, end + 1);
}

// Depth counts nested parentheses, and text is kept only at depth 0. A closing one without an
// opening one is kept as text; an opening one that is never closed drops all that follows.
std::string without_parentheses(const std::string& text) {
  std::string kept;
  int depth = 0;
  for (char c : text) {
    if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      // A space before an aside or a punctuation mark after it is dropped.
      if ((c == ',' || c == '.' || c == ':' || c == ';' || c == ' ') && !kept.empty() && kept.back() == ' ') {
        // "drift (along z), then" has kept "drift " when the comma comes; the space is removed
        // first, giving "drift, then".
        kept.pop_back();
      }
      kept.push_back(c);
    }
  }
  return kept;
}

std::string shortened(const std::string& text, std::size_t max_length) {
  if (text.size() <= max_length) return text;
  // Three characters are set aside for the dots. With max_length 10, "ions in helium" has room 7,
  // the last space at or before index 7 is at 7, and the result is "ions in...". Text with no
  // usable space is cut at room.
  const std::size_t room = max_length > 3 ? max_length - 3 : 0;
  std::size_t cut = text.rfind(' ', room);
  if (cut == std::string::npos || cut == 0) cut = room;
  return text.substr(0, cut) + "...";
}

}  // namespace

std::string one_line_description(std::string_view parameter_text, std::size_t max_length) {
  // With exceptions turned off, text that is not JSON parses to a discarded value, which is no
  // object and so ends in the fallback below.
  const nlohmann::json file = nlohmann::json::parse(parameter_text, nullptr, false);
  if (!file.is_object() || !file.contains("description") || !file["description"].is_string()) {
    return "(no description)";
  }
  std::string text = file["description"].get<std::string>();
  // Done before the sentence is cut, so that a period at a line end also counts as its end, and
  // the listing stays on one line.
  std::replace(text.begin(), text.end(), '\n', ' ');
  return shortened(without_parentheses(first_sentence(text)), max_length);
}

CLI::App* add_example_command(CLI::App& app, ExampleOptions& options) {
  CLI::App* example = app.add_subcommand("example",
                                         "List the built-in parameter sets, or print one (start a parameter file with "
                                         "'quorvant example default > my.json')");
  example->add_option("NAME", options.name, "Print this example as a parameter file on stdout");
  return example;
}

int example_command(const ExampleOptions& options) {
  const std::vector<EmbeddedExample>& examples = embedded_examples();
  if (options.name.empty()) {
    std::size_t width = 0;
    for (const EmbeddedExample& example : examples) width = std::max(width, example.name.size());
    for (const EmbeddedExample& example : examples) {
      const std::string line = one_line_description(example.text, 100);
      // The precision bounds the read to the name's own length, so it needs no terminating zero;
      // the width pads it to the longest name.
      std::printf("%-*.*s  %s\n", static_cast<int>(width), static_cast<int>(example.name.size()), example.name.data(),
                  line.c_str());
    }
    return kExitSuccess;
  }
  const EmbeddedExample* example = find_embedded_example(options.name);
  if (example == nullptr) {
    std::fprintf(stderr, "quorvant: there is no example named '%s'\n", options.name.c_str());
    std::fprintf(stderr, "Run 'quorvant example' for the list.\n");
    return kExitBadInput;
  }
  std::fwrite(example->text.data(), 1, example->text.size(), stdout);
  if (!example->text.empty() && example->text.back() != '\n') std::fputc('\n', stdout);
  // Flushes here; on failure the error flag is cleared, so the second call in main does not report
  // the same failure again.
  return finish_standard_output(kExitSuccess);
}

}  // namespace quorvant::cli
