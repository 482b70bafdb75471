// XYZ structure files: the atom count, a comment line, then one line per
// atom, `element x y z` with an optional fifth field, the partial charge.

#include <string>

#include "study/element_table.hpp"
#include "study/structure_file.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

constexpr const char* kRecord = "expected 'element x y z [charge]'";

StructureAtom read_xyz_atom(std::string_view text, const std::string& source, int line) {
  const std::vector<std::string_view> f = split_fields(text);
  if (f.size() < 4) {
    structure_error(source, line, "short atom record (" + std::to_string(f.size()) + " fields, " + kRecord + ")");
  }
  if (f.size() > 5) {
    structure_error(source, line, "too many fields (" + std::to_string(f.size()) + ", " + kRecord + ")");
  }
  const ElementData* element = find_element(f[0]);
  if (element == nullptr) structure_error(source, line, "unknown element '" + std::string(f[0]) + "'");
  StructureAtom atom;
  atom.element = element->symbol;
  atom.line = line;
  atom.x = parse_number(f[1], source, line, "x coordinate");
  atom.y = parse_number(f[2], source, line, "y coordinate");
  atom.z = parse_number(f[3], source, line, "z coordinate");
  if (f.size() == 5) atom.charge = parse_number(f[4], source, line, "charge");
  return atom;
}

}  // namespace

Structure parse_xyz(const std::string& text, const std::string& source) {
  Structure s;
  s.source = source;
  s.format = StructureFormat::xyz;
  const std::vector<std::string_view> lines = split_lines(text);
  if (lines.empty() || is_blank(lines[0])) structure_error(source, 1, "expected the atom count on the first line");
  const std::vector<std::string_view> head = split_fields(lines[0]);
  if (head.size() != 1) structure_error(source, 1, "expected only the atom count on the first line");
  const long count = parse_count(head[0], source, 1, "atom count");
  if (count == 0) structure_error(source, 1, "no atoms (the atom count is 0)");
  const long available = static_cast<long>(lines.size()) - 2;
  if (available < count) {
    structure_error(source, "the count on line 1 says " + std::to_string(count) + " atoms but the file holds " +
                                std::to_string(available < 0 ? 0 : available) + " atom lines");
  }
  for (long i = 0; i < count; ++i) {
    const int line = static_cast<int>(i) + 3;
    s.atoms.push_back(read_xyz_atom(lines[static_cast<std::size_t>(line - 1)], source, line));
  }
  for (std::size_t i = static_cast<std::size_t>(count) + 2; i < lines.size(); ++i) {
    if (!is_blank(lines[i])) {
      structure_error(source, static_cast<int>(i) + 1,
                      "the count on line 1 says " + std::to_string(count) + " atoms but this line holds more");
    }
  }
  const bool first_charged = s.atoms.front().charge == s.atoms.front().charge;
  for (const StructureAtom& atom : s.atoms) {
    const bool charged = atom.charge == atom.charge;
    if (charged != first_charged) {
      structure_error(source, atom.line,
                      "charges must be given for every atom or for none (line " + std::to_string(s.atoms.front().line) +
                          (first_charged ? " has one" : " has none") + ")");
    }
  }
  s.has_charges = first_charged;
  return s;
}

}  // namespace quorvant::study
