#pragma once
// The element of an atom as a structure file names it, shared by the
// readers: a symbol or an atomic number, and the refusal that lists the
// elements the table knows.

#include <string>
#include <string_view>

#include "study/element_table.hpp"

namespace quorvant::study {

// The element a field names: a symbol in any case ("CL", "d") or an atomic
// number ("17"); a structure error naming the field and listing the known
// elements otherwise. line 0 gives a message without a line.
const ElementData& element_from_field(std::string_view field, const std::string& source, int line);

// Raises "source[:line]: unknown element <what> (the element table has ...)".
[[noreturn]] void refuse_unknown_element(const std::string& source, int line, const std::string& what);

}  // namespace quorvant::study
