#pragma once
// Running gnuplot.

#include <string>

namespace quorvant::cli {

// Runs the gnuplot program (no shell: argv only) with the script on its
// stdin; returns its exit status, or -1 when it could not be started (errno
// tells why).
int run_gnuplot(const std::string& program, const std::string& script);

// Ends the gnuplot program that run_gnuplot is waiting on, if any, and waits
// for it: a signal that ends this program must not leave it drawing into a
// temporary file. Safe to call from a signal handler.
void stop_gnuplot() noexcept;

}  // namespace quorvant::cli
