// Atom tables in the layout common among trajectory-method programs: five
// header lines (title; atom count; length unit `ang` or `au`; charge rule
// `calc`, `equal` or `none`; a factor on the coordinates), then one row
// `x y z mass charge` per atom. The mass identifies the element.

#include <cctype>
#include <cmath>
#include <string>

#include "numerics/constants.hpp"
#include "study/element_table.hpp"
#include "study/structure_file.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view header_word(const std::vector<std::string_view>& lines, std::size_t index, const std::string& source,
                             const char* what) {
  const int line = static_cast<int>(index) + 1;
  if (index >= lines.size() || is_blank(lines[index])) {
    structure_error(source, line, std::string("expected ") + what + " on header line " + std::to_string(line));
  }
  return split_fields(lines[index])[0];
}

// A coordinate in angstrom: the field times the unit and the factor of the
// header, which must stay a finite number too.
double scaled_coordinate(std::string_view field, double scale, const std::string& source, int line,
                         const std::string& what) {
  const double value = parse_number(field, source, line, what) * scale;
  if (!std::isfinite(value)) {
    structure_error(
        source, line,
        what + " '" + std::string(field) + "' times the unit and the coordinate factor of line 5 is not finite");
  }
  return value;
}

}  // namespace

Structure parse_atom_table(const std::string& text, const std::string& source) {
  Structure s;
  s.source = source;
  s.format = StructureFormat::table;
  const std::vector<std::string_view> lines = split_lines(text);
  if (lines.empty()) structure_error(source, 1, "empty file: expected the title line");
  const long count = parse_count(header_word(lines, 1, source, "the atom count"), source, 2, "atom count");
  if (count == 0) structure_error(source, 2, "no atoms (the atom count is 0)");
  const std::string unit = lower(header_word(lines, 2, source, "the length unit (ang or au)"));
  if (unit != "ang" && unit != "au") {
    structure_error(source, 3, "length unit '" + unit + "' is neither 'ang' (angstrom) nor 'au' (bohr)");
  }
  const std::string rule = lower(header_word(lines, 3, source, "the charge rule (calc, equal or none)"));
  if (rule != "calc" && rule != "equal" && rule != "none") {
    structure_error(source, 4, "charge rule '" + rule + "' is none of calc, equal, none");
  }
  const double factor =
      parse_number(header_word(lines, 4, source, "the coordinate factor"), source, 5, "coordinate factor");
  const double scale = factor * (unit == "au" ? kBohrInAngstrom : 1.0);
  const bool charges = rule == "calc";

  const long available = static_cast<long>(lines.size()) - 5;
  if (available < count) {
    structure_error(source, "the count on line 2 says " + std::to_string(count) + " atoms but the file holds " +
                                std::to_string(available < 0 ? 0 : available) + " atom rows");
  }
  for (long i = 0; i < count; ++i) {
    const int line = static_cast<int>(i) + 6;
    const std::vector<std::string_view> f = split_fields(lines[static_cast<std::size_t>(line - 1)]);
    const std::size_t needed = charges ? 5 : 4;
    if (f.size() < needed) {
      structure_error(source, line,
                      "short atom row (" + std::to_string(f.size()) + " fields; expected 'x y z mass" +
                          (charges ? " charge'" : " [charge]'") + ")");
    }
    if (f.size() > 5) structure_error(source, line, "too many fields (" + std::to_string(f.size()) + ")");
    StructureAtom atom;
    atom.line = line;
    atom.x = scaled_coordinate(f[0], scale, source, line, "x coordinate");
    atom.y = scaled_coordinate(f[1], scale, source, line, "y coordinate");
    atom.z = scaled_coordinate(f[2], scale, source, line, "z coordinate");
    const double mass = parse_number(f[3], source, line, "mass");
    const ElementData* element = element_for_mass(mass);
    if (element == nullptr) {
      structure_error(
          source, line,
          "unknown element: no element has an atomic weight within 0.5 u of the mass '" + std::string(f[3]) + "'");
    }
    atom.element = element->symbol;
    if (f.size() == 5) {
      const double q = parse_number(f[4], source, line, "charge");
      if (charges) atom.charge = q;
    }
    s.atoms.push_back(atom);
  }
  for (std::size_t i = static_cast<std::size_t>(count) + 5; i < lines.size(); ++i) {
    if (!is_blank(lines[i])) {
      structure_error(source, static_cast<int>(i) + 1,
                      "the count on line 2 says " + std::to_string(count) + " atoms but this line holds more");
    }
  }
  s.has_charges = charges;
  return s;
}

}  // namespace quorvant::study
