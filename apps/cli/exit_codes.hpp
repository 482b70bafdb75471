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

}  // namespace quorvant::cli
