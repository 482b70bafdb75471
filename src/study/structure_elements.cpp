// The element of an atom as a structure file names it.

#include "study/structure_elements.hpp"

#include <cctype>
#include <cstdlib>

#include "study/structure_lines.hpp"

namespace quorvant::study {

// Resolves an element field to an entry of the element table, by atomic number when it is one to
// three digits and by symbol otherwise. Both ways end in the same refusal, which lists the symbols
// the table holds.
void refuse_unknown_element(const std::string& source, int line, const std::string& what) {
  const std::string problem = "unknown element " + what + " (the element table has " + known_elements_text() + ")";
  if (line > 0) structure_error(source, line, problem);
  structure_error(source, problem);
}

const ElementData& element_from_field(std::string_view field, const std::string& source, int line) {
  // A longer run of digits, such as "1234", goes to the symbol lookup instead, which keeps the
  // strtol value small.
  bool digits = !field.empty() && field.size() <= 3;
  for (char c : field) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (digits) {
    const long number = std::strtol(std::string(field).c_str(), nullptr, 10);
    const char* symbol = symbol_of_number(number);
    if (symbol == nullptr) refuse_unknown_element(source, line, "atomic number " + std::string(field));
    const ElementData* element = find_element(symbol);
    // symbol_of_number also knows elements the table lacks, so a valid number can still fail here.
    if (element == nullptr) {
      refuse_unknown_element(source, line, "atomic number " + std::string(field) + " (" + symbol + ")");
    }
    return *element;
  }
  const ElementData* element = find_element(field);
  if (element == nullptr) refuse_unknown_element(source, line, "'" + std::string(field) + "'");
  return *element;
}

}  // namespace quorvant::study
