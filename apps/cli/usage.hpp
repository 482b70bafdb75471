#pragma once
// How the command line reports a mistake in its own arguments: one line that
// says what is wrong, then a hint where to find the usage. Asking for help
// prints the help.

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace quorvant::cli {

// Prints the help (for --help) or the message and the hint on stderr, and
// returns the exit code: 0 for help, kExitBadInput otherwise.
int report_parse_error(CLI::App& app, const CLI::ParseError& error);

// When the first argument names no command (and is no option), prints the
// message and the hint and returns kExitBadInput; otherwise returns -1.
int check_command_name(CLI::App& app, int argc, char** argv);

// The footer of the top-level help.
extern const char* const kTopLevelFooter;

}  // namespace quorvant::cli
