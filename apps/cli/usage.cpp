// Argument mistakes: one line and a hint.

#include "cli/usage.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/exit_codes.hpp"

namespace quorvant::cli {

const char* const kTopLevelFooter =
    "Run 'quorvant COMMAND --help' for the options of a command.\n"
    "Exit status: 0 success, 1 simulation or file error, 2 bad arguments or bad input, 128+N stopped by signal N.";

namespace {

// The innermost subcommand the user named: its help is the useful one.
CLI::App* innermost_parsed(CLI::App& app) {
  for (CLI::App* sub : app.get_subcommands()) {
    if (sub->parsed()) return innermost_parsed(*sub);
  }
  return &app;
}

std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

int report_parse_error(CLI::App& app, const CLI::ParseError& error) {
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
    // --help (or a request for all help): CLI11 formats it.
    return app.exit(error);
  }
  CLI::App* where = innermost_parsed(app);
  std::string command = "quorvant";
  if (where != &app) command += " " + where->get_name();
  // An argument nobody knows explains more than a requirement it kept from
  // being met (for example "quorvant --frobnicate": no command was given).
  std::string message = one_line(error.what());
  const std::vector<std::string> unknown = where->remaining();
  if (!unknown.empty() && dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    message = "unknown argument '" + unknown.front() + "'";
  }
  std::fprintf(stderr, "quorvant: %s\n", message.c_str());
  std::fprintf(stderr, "Run '%s --help' for usage.\n", command.c_str());
  return kExitBadInput;
}

int check_command_name(CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return -1;
  const std::string name = argv[1];
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->check_name(name)) return -1;
  }
  std::string names;
  const std::vector<CLI::App*> commands = app.get_subcommands({});
  for (std::size_t i = 0; i < commands.size(); ++i) {
    names += (i == 0 ? "" : i + 1 == commands.size() ? " and " : ", ") + commands[i]->get_name();
  }
  std::fprintf(stderr, "quorvant: unknown command '%s' (the commands are %s)\n", name.c_str(), names.c_str());
  std::fprintf(stderr, "Run 'quorvant --help' for usage.\n");
  return kExitBadInput;
}

}  // namespace quorvant::cli
