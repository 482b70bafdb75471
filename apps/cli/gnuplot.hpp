#pragma once
// Running gnuplot.

#include <string>

namespace quorvant::cli {

// Runs the gnuplot program (no shell: argv only) with the script on its
// stdin; returns its exit status, or -1 when it could not be started (errno
// tells why).
int run_gnuplot(const std::string& program, const std::string& script);

}  // namespace quorvant::cli
