// Tripos mol2 files: every @<TRIPOS>MOLECULE record is a conformer, its
// name line the title. Its @<TRIPOS>ATOM section gives per atom
// `atom_id atom_name x y z atom_type [subst_id [subst_name [charge ...]]]`;
// the element is the SYBYL atom type up to its dot ("C.3" is carbon, "Cl"
// chlorine), and the charges are read unless the molecule's charge type
// (line 4 of the record) is NO_CHARGES. Lines starting with '#' are
// comments; other sections (BOND, SUBSTRUCTURE, ...) are skipped.

#include <string>

#include "study/element_table.hpp"
#include "study/structure_elements.hpp"
#include "study/structure_file.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

constexpr std::string_view kMolecule = "@<TRIPOS>MOLECULE";
constexpr std::string_view kAtom = "@<TRIPOS>ATOM";

bool is_section(std::string_view line) { return line.starts_with("@<TRIPOS>"); }

std::string_view trimmed(std::string_view line) {
  const std::vector<std::string_view> f = split_fields(line);
  if (f.empty()) return {};
  return line.substr(static_cast<std::size_t>(f.front().data() - line.data()),
                     static_cast<std::size_t>(f.back().data() + f.back().size() - f.front().data()));
}

// The lines of the file without comments and blank lines, with their
// 1-based numbers.
struct NumberedLine {
  std::string_view text;
  int line;
};

std::vector<NumberedLine> content_lines(const std::string& text) {
  std::vector<NumberedLine> out;
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view t = trimmed(lines[i]);
    if (t.empty() || t.front() == '#') continue;
    out.push_back({t, static_cast<int>(i) + 1});
  }
  return out;
}

StructureAtom read_atom(const NumberedLine& l, bool charges, const std::string& source) {
  const std::vector<std::string_view> f = split_fields(l.text);
  const std::size_t needed = charges ? 9 : 6;
  if (f.size() < needed) {
    structure_error(source, l.line,
                    "short atom record (" + std::to_string(f.size()) + " fields; expected 'atom_id atom_name x y z " +
                        "atom_type" + (charges ? " subst_id subst_name charge'" : " ...'") + ")");
  }
  const std::string_view type = f[5].substr(0, f[5].find('.'));
  const ElementData* element = find_element(type);
  if (element == nullptr) refuse_unknown_element(source, l.line, "of the atom type '" + std::string(f[5]) + "'");
  StructureAtom atom;
  atom.element = element->symbol;
  atom.line = l.line;
  atom.x = parse_number(f[2], source, l.line, "x coordinate");
  atom.y = parse_number(f[3], source, l.line, "y coordinate");
  atom.z = parse_number(f[4], source, l.line, "z coordinate");
  if (charges) atom.charge = parse_number(f[8], source, l.line, "charge");
  return atom;
}

// The molecule whose record starts at lines[i]; returns the index after it.
std::size_t read_molecule(const std::vector<NumberedLine>& lines, std::size_t i, const std::string& source,
                          Structure& s) {
  const int record_line = lines[i].line;
  if (i + 4 >= lines.size() || is_section(lines[i + 1].text) || is_section(lines[i + 2].text) ||
      is_section(lines[i + 3].text) || is_section(lines[i + 4].text)) {
    structure_error(source, record_line,
                    "short MOLECULE record (expected the name, the counts, the molecule type and the charge type)");
  }
  s.title = std::string(lines[i + 1].text);
  const NumberedLine& counts = lines[i + 2];
  const long count = parse_count(split_fields(counts.text)[0], source, counts.line, "atom count");
  if (count == 0) structure_error(source, counts.line, "no atoms (the atom count is 0)");
  const std::string charge_type(split_fields(lines[i + 4].text)[0]);
  const bool charges = charge_type != "NO_CHARGES";
  std::size_t j = i + 5;
  while (j < lines.size() && lines[j].text != kMolecule && lines[j].text != kAtom) ++j;
  if (j == lines.size() || lines[j].text != kAtom) {
    structure_error(source, record_line, "the molecule '" + s.title + "' has no @<TRIPOS>ATOM section");
  }
  ++j;
  while (j < lines.size() && !is_section(lines[j].text)) {
    s.atoms.push_back(read_atom(lines[j], charges, source));
    ++j;
  }
  if (static_cast<long>(s.atoms.size()) != count) {
    structure_error(source, counts.line,
                    "the atom count says " + std::to_string(count) + " atoms but the ATOM section holds " +
                        std::to_string(s.atoms.size()));
  }
  s.has_charges = charges;
  while (j < lines.size() && lines[j].text != kMolecule) ++j;
  return j;
}

}  // namespace

std::vector<Structure> parse_mol2(const std::string& text, const std::string& source) {
  const std::vector<NumberedLine> lines = content_lines(text);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].text != kMolecule) ++i;
  if (i == lines.size()) structure_error(source, "no molecule (no @<TRIPOS>MOLECULE record)");
  std::vector<Structure> out;
  while (i < lines.size()) {
    Structure s;
    s.source = source;
    s.format = StructureFormat::mol2;
    i = read_molecule(lines, i, source, s);
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace quorvant::study
