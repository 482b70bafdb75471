#pragma once
// `quorvant example [NAME]`: lists the embedded parameter sets, or prints one
// as a parameter file on stdout.

#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace quorvant::cli {

struct ExampleOptions {
  std::string name;  // empty: list the examples
};

CLI::App* add_example_command(CLI::App& app, ExampleOptions& options);
int example_command(const ExampleOptions& options);

// One line about a parameter-file text: the first sentence of its
// "description" with parenthesised asides removed, at most max_length
// characters (cut at a word, marked with "...").
std::string one_line_description(std::string_view parameter_text, std::size_t max_length);

}  // namespace quorvant::cli
