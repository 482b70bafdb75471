#pragma once
// Line and field helpers shared by the structure readers.

#include <string>
#include <string_view>
#include <vector>

namespace quorvant::study {

// The lines of a text without their line ends ("\n" or "\r\n").
std::vector<std::string_view> split_lines(std::string_view text);

// The whitespace-separated fields of a line.
std::vector<std::string_view> split_fields(std::string_view line);

bool is_blank(std::string_view line);

// Raises a bad-input HostError "source:line: problem".
// The message is shown with its control bytes escaped (\x1b, \x00): text
// from a file must not drive the terminal or cut the message short.
[[noreturn]] void structure_error(const std::string& source, int line, const std::string& problem);
// Raises a bad-input HostError "source: problem" (no line at fault).
[[noreturn]] void structure_error(const std::string& source, const std::string& problem);

// The text with every control byte (below 0x20, and 0x7f) written as \xNN.
std::string escaped_text(std::string_view text);

// A finite number, or a structure error naming the field ("x coordinate").
double parse_number(std::string_view field, const std::string& source, int line, const std::string& what);

// A whole count (no sign, no fraction), or a structure error.
long parse_count(std::string_view field, const std::string& source, int line, const std::string& what);

}  // namespace quorvant::study
