// Line and field helpers shared by the structure readers.

#include "study/structure_lines.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant::study {

// Cuts text into lines and fields, turns fields into checked numbers and raises the readers'
// errors. The splitters return views into the caller's text, which must outlive them. The number
// helpers copy their field into a string first, because strtod and strtol need a terminating NUL,
// and they raise an error instead of returning a failure value.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // A final newline adds no empty line, but blank lines inside the text are kept: "a\n" gives
    // one line and "a\n\nb" three. Index + 1 is therefore the line number in the file.
    start = end + 1;
  }
  return lines;
}

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool is_blank(std::string_view line) { return split_fields(line).empty(); }

std::string escaped_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A tab comes out as \x09, so control bytes in a file cannot break up a message. Bytes from
    // 0x80 up pass unchanged, which keeps UTF-8 text readable.
    if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

void structure_error(const std::string& source, int line, const std::string& problem) {
  host_raise_error(kBadInputIdentifier, escaped_text(source + ":" + std::to_string(line) + ": " + problem));
}

void structure_error(const std::string& source, const std::string& problem) {
  host_raise_error(kBadInputIdentifier, escaped_text(source + ": " + problem));
}

namespace {

// Only the characters of a plain decimal number: strtod alone would also take
// hexadecimal ("0x1p3"), "inf" and "nan" in any case.
bool has_decimal_characters_only(std::string_view field) {
  for (char c : field) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
      return false;
    }
  }
  return true;
}

}  // namespace

double parse_number(std::string_view field, const std::string& source, int line, const std::string& what) {
  const std::string text(field);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The whole field, not just up to a NUL byte inside it.
  const bool whole = end == text.c_str() + text.size() && !text.empty();
  // strtod skips leading white space, but the character check refuses it.
  if (!whole || !has_decimal_characters_only(field) || std::isnan(value)) {
    structure_error(source, line, what + " '" + text + "' is not a number");
  }
  // An overflow such as "1e999" has only decimal characters and comes back from strtod as
  // infinity, so it is caught here.
  if (!std::isfinite(value)) structure_error(source, line, what + " '" + text + "' is not finite");
  return value;
}

long parse_count(std::string_view field, const std::string& source, int line, const std::string& what) {
  const std::string text(field);
  for (char c : text) {
    // Signs are refused too, so "-1" and "+1" both fail.
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      structure_error(source, line, what + " '" + text + "' is not a whole number");
    }
  }
  // An empty field passes the loop and is caught here. Nine digits give at most 999999999, which
  // fits even a 32-bit long.
  if (text.empty() || text.size() > 9) structure_error(source, line, what + " '" + text + "' is not a usable count");
  return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace quorvant::study
