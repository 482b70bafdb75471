// PDB and mmCIF files, read through the structure library (gemmi). Every
// model is a conformer. The element is the file's element column (PDB
// columns 77-78, mmCIF _atom_site.type_symbol), else the one the atom name
// gives by the PDB's rules (the library's); an atom with neither is
// refused. Alternative locations: the first of each atom is kept. Charges:
// the formal charges (PDB columns 79-80, _atom_site.pdbx_formal_charge) when
// any atom has one. Only the coordinate and model records are read. The atoms keep the order of their serial numbers
// when those are distinct (the library groups them by residue), so that a file whose hydrogens follow the heavy atoms
// keeps its order.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "study/element_table.hpp"
#include "study/library_models.hpp"
#include "study/structure_elements.hpp"
#include "study/structure_file.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

std::string atom_label(const LibraryAtom& atom) {
  return "atom " + std::to_string(atom.serial) + " '" + atom.name + "' of residue " + atom.residue +
         (atom.chain.empty() ? "" : " of chain " + atom.chain);
}

std::vector<Structure> structures_of(const LibraryRead& read, const std::string& source, StructureFormat format,
                                     const char* format_text) {
  if (!read.error.empty())
    structure_error(source, std::string("not a readable ") + format_text + " file: " + read.error);
  std::vector<Structure> out;
  for (const LibraryModel& model : read.models) {
    Structure s;
    s.source = source;
    s.format = format;
    s.title = "model " + model.name;
    bool charged = false;
    for (const LibraryAtom& atom : model.atoms) {
      const std::string label = atom_label(atom);
      if (atom.element.empty()) {
        refuse_unknown_element(source, 0, "for " + label + " (no element column, and its name names no element)");
      }
      const ElementData* element = find_element(atom.element);
      if (element == nullptr) refuse_unknown_element(source, 0, "'" + atom.element + "' of " + label);
      StructureAtom a;
      a.element = element->symbol;
      a.x = atom.x;
      a.y = atom.y;
      a.z = atom.z;
      if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) {
        structure_error(source, "the coordinates of " + label + " are not finite numbers");
      }
      a.charge = atom.charge;
      charged = charged || atom.charge != 0;
      s.atoms.push_back(a);
    }
    if (s.atoms.empty()) structure_error(source, s.title + " has no atoms");
    // The file's order: the serial numbers', when they are distinct.
    std::vector<std::size_t> order(s.atoms.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto serial = [&](std::size_t i) { return model.atoms[i].serial; };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return serial(a) < serial(b); });
    bool distinct = true;
    for (std::size_t i = 1; i < order.size(); ++i) distinct = distinct && serial(order[i - 1]) != serial(order[i]);
    if (distinct) {
      std::vector<StructureAtom> sorted;
      for (std::size_t i : order) sorted.push_back(s.atoms[i]);
      s.atoms = std::move(sorted);
    }
    s.has_charges = charged;
    if (!charged) {
      for (StructureAtom& a : s.atoms) a.charge = std::numeric_limits<double>::quiet_NaN();
    }
    out.push_back(std::move(s));
  }
  if (out.empty()) structure_error(source, "no atoms (no ATOM or HETATM record)");
  return out;
}

// The library reads a coordinate field leniently ("1.a00" as 1, blanks as
// 0); every ATOM and HETATM record's three fields (columns 31-38, 39-46,
// 47-54) must hold a number.
void check_pdb_records(const std::string& text, const std::string& source) {
  const std::vector<std::string_view> lines = split_lines(text);
  const char* const names[] = {"x coordinate", "y coordinate", "z coordinate"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const int number = static_cast<int>(i) + 1;
    if (!line.starts_with("ATOM  ") && !line.starts_with("HETATM")) continue;
    for (std::size_t k = 0; k < 3; ++k) {
      const std::size_t start = 30 + 8 * k;
      const std::string_view field = start < line.size() ? line.substr(start, 8) : std::string_view{};
      const std::vector<std::string_view> words = split_fields(field);
      if (words.size() != 1) {
        structure_error(source, number,
                        std::string(names[k]) + " (columns " + std::to_string(start + 1) + "-" +
                            std::to_string(start + 8) + ") is not one number: '" + std::string(field) + "'");
      }
      parse_number(words[0], source, number, names[k]);
    }
  }
}

// The records the library is given: the coordinates and the models (ATOM,
// HETATM, MODEL, ENDMDL, TER, END), each padded with blanks to 80 columns,
// which are what a trailing blank means in the format; every other line
// becomes empty, so that the lines keep their numbers. The library reads
// fixed columns without looking at a line's length (a short LINK record
// made it read past its end), and nothing else of a file makes the ion.
std::string pdb_records_for_library(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const std::string_view line : split_lines(text)) {
    const bool kept = line.starts_with("ATOM  ") || line.starts_with("HETATM") || line.starts_with("MODEL ") ||
                      line == "MODEL" || line.starts_with("ENDMDL") || line.starts_with("TER") ||
                      line.starts_with("END");
    if (kept) {
      out.append(line);
      if (line.size() < 80) out.append(80 - line.size(), ' ');
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace

std::vector<Structure> parse_pdb(const std::string& text, const std::string& source) {
  check_pdb_records(text, source);
  return structures_of(read_pdb_models(pdb_records_for_library(text)), source, StructureFormat::pdb, "PDB");
}

std::vector<Structure> parse_mmcif(const std::string& text, const std::string& source) {
  return structures_of(read_mmcif_models(text), source, StructureFormat::mmcif, "mmCIF");
}

}  // namespace quorvant::study
