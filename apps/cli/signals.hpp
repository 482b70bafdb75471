#pragma once
// Ctrl-C and SIGTERM ask a running simulation to stop at its next poll.

namespace quorvant::cli {

// Installs handlers for every catchable signal that ends the program by
// default (SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
// SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF): each removes the temporary
// files being written, then ends the program by the same signal.
void install_cleanup_handlers();

// Installs handlers for SIGINT and SIGTERM that request an interrupt of the
// console host. A second signal of the same kind removes the temporary files
// being written and ends the program at once.
void install_interrupt_handlers();

// The exit status for a run stopped by the given signal (128 + number).
int interrupt_exit_code(int signal_number);

}  // namespace quorvant::cli
