#pragma once
// Ctrl-C and SIGTERM ask a running simulation to stop at its next poll.

namespace quorvant::cli {

// Installs handlers for SIGINT and SIGTERM that request an interrupt of the
// console host. A second signal of the same kind ends the program at once.
void install_interrupt_handlers();

// The exit status for a run stopped by the given signal (128 + number).
int interrupt_exit_code(int signal_number);

}  // namespace quorvant::cli
