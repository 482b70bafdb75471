// Signal handlers: Ctrl-C and SIGTERM turn into an interrupt request; every
// signal that ends the program first removes the temporary files being
// written.

#include "cli/signals.hpp"

#include <csignal>

#include "cli/gnuplot.hpp"
#include "io/temporary_files.hpp"
#include "quorvant/console_host.hpp"

namespace quorvant::cli {

namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

// Stops a gnuplot that draws into a temporary, removes the temporaries, then
// lets the signal do what it does by default.
extern "C" void on_ending_signal(int signal_number) {
  stop_gnuplot();
  remove_temporaries_in_flight();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  ::raise(signal_number);
}

extern "C" void on_interrupt_signal(int signal_number) {
  // The handler is reset after the first signal to the one that ends the
  // program, so a second one ends it even if the run never reaches its next
  // poll.
  ConsoleHost::request_interrupt(signal_number);
  struct sigaction ending {};
  ending.sa_handler = on_ending_signal;
  sigemptyset(&ending.sa_mask);
  sigaction(signal_number, &ending, nullptr);
}

}  // namespace

void install_cleanup_handlers() {
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kEndingSignals) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : kEndingSignals) {
    struct sigaction previous {};
    sigaction(signal_number, nullptr, &previous);
    // A signal ignored when the program started (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

void install_interrupt_handlers() {
  struct sigaction action {};
  action.sa_handler = on_interrupt_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int interrupt_exit_code(int signal_number) { return 128 + (signal_number > 0 ? signal_number : SIGINT); }

}  // namespace quorvant::cli
