// Signal handlers that turn Ctrl-C and SIGTERM into an interrupt request.

#include "cli/signals.hpp"

#include <csignal>

#include "quorvant/console_host.hpp"

namespace quorvant::cli {

namespace {
extern "C" void on_interrupt_signal(int signal_number) { ConsoleHost::request_interrupt(signal_number); }
}  // namespace

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = on_interrupt_signal;
  sigemptyset(&action.sa_mask);
  // The handler is reset after the first signal, so a second one ends the
  // program even if the run never reaches its next poll.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interrupt_exit_code(int signal_number) { return 128 + (signal_number > 0 ? signal_number : SIGINT); }

}  // namespace quorvant::cli
