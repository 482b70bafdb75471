#pragma once
// Exit codes of the program, and the one way a command turns a failure into
// its message on stderr and its exit code.

#include <exception>

namespace quorvant::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitHostError = 1;
inline constexpr int kExitBadInput = 2;

// Prints "quorvant: <message>" on stderr and returns kExitBadInput for a bad
// input, kExitHostError for anything else (out of memory included).
int report_failure(const std::exception& error);

// Flushes standard output, where a command prints its product. When it could
// not all be written (a full disk, a closed pipe read no further), prints
// "quorvant: cannot write to standard output (<reason>)" on stderr and
// returns kExitHostError if exit_code was kExitSuccess; else exit_code.
// The failure is reported once: a later call finds standard output clean.
int finish_standard_output(int exit_code);

}  // namespace quorvant::cli
