// Argument mistakes: one line and a hint.

#include "usage.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "run_command.hpp"  // exit codes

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
  std::fprintf(stderr, "quorvant: %s\n", one_line(error.what()).c_str());
  std::fprintf(stderr, "Run '%s --help' for usage.\n", command.c_str());
  return kExitBadInput;
}

}  // namespace quorvant::cli
