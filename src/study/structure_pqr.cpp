// PQR structure files: ATOM and HETATM records with whitespace-separated
// fields `record serial name residue [chain] resnum x y z charge radius`;
// every other record (REMARK, TER, END, ...) is skipped. A file whose
// columns cannot be PQR's (a PDB file's occupancy and B-factor read as charge
// and radius) is refused.

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "study/element_table.hpp"
#include "study/structure_file.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

// Two-letter elements recognised from an atom name made of just those two
// letters ("NA", "Cl1" is chlorine). Any other name gives the element of its
// first letter: "CA" is an alpha carbon, "HB2" a hydrogen, "OXT" an oxygen.
constexpr std::array<const char*, 11> kTwoLetterNames = {"CL", "BR", "NA", "MG", "FE", "ZN",
                                                         "SI", "CU", "LI", "AL", "SE"};

const ElementData* element_from_atom_name(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size() && std::isdigit(static_cast<unsigned char>(name[start]))) ++start;
  std::size_t end = start;
  while (end < name.size() && std::isalpha(static_cast<unsigned char>(name[end]))) ++end;
  const std::string_view letters = name.substr(start, end - start);
  if (letters.empty()) return nullptr;
  if (letters.size() == 2) {
    std::string upper{static_cast<char>(std::toupper(static_cast<unsigned char>(letters[0]))),
                      static_cast<char>(std::toupper(static_cast<unsigned char>(letters[1])))};
    for (const char* two : kTwoLetterNames) {
      if (upper == two) return find_element(two);
    }
  }
  return find_element(letters.substr(0, 1));
}

const char* const kPdbHint = ": is this a PDB file? give --format pdb";

// The checks that tell a PQR file from a PDB file read as one: a PDB's
// occupancy (0 to 1 on every atom, most often 1.00) and B-factor (0 where
// unrefined) fill the columns of charge and radius.
void check_pqr_columns(const Structure& s) {
  bool all_zero_radii = true;
  bool occupancy_like = s.atoms.size() > 2;
  double total = 0;
  for (const StructureAtom& atom : s.atoms) {
    all_zero_radii = all_zero_radii && atom.radius == 0;
    occupancy_like = occupancy_like && atom.charge >= 0 && atom.charge <= 1;
    total += atom.charge;
  }
  const double n = static_cast<double>(s.atoms.size());
  if (occupancy_like && total >= 0.5 * n) {
    structure_error(s.source, "the charge column reads like a PDB's occupancy (every atom between 0 and 1 e, " +
                                  std::to_string(static_cast<long>(std::round(total))) + " e in all on " +
                                  std::to_string(s.atoms.size()) + " atoms)" + kPdbHint);
  }
  if (all_zero_radii) structure_error(s.source, std::string("every radius is 0") + kPdbHint);
  // Partial charges of an ion add up to its whole charge.
  if (std::fabs(total - std::round(total)) > 0.01) {
    char sum[32];
    std::snprintf(sum, sizeof sum, "%.4g", total);
    structure_error(s.source, std::string("the charges sum to ") + sum +
                                  ", far from a whole charge: not the partial charges of one ion" + kPdbHint);
  }
}

}  // namespace

Structure parse_pqr(const std::string& text, const std::string& source) {
  Structure s;
  s.source = source;
  s.format = StructureFormat::pqr;
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::vector<std::string_view> f = split_fields(lines[i]);
    if (f.empty() || (f[0] != "ATOM" && f[0] != "HETATM")) continue;
    if (f.size() < 10) {
      structure_error(source, line,
                      "short " + std::string(f[0]) + " record (" + std::to_string(f.size()) +
                          " fields; expected 'serial name residue [chain] resnum x y z charge radius')");
    }
    if (f.size() > 11) {
      structure_error(source, line,
                      "too many fields in the " + std::string(f[0]) + " record (" + std::to_string(f.size()) + ")");
    }
    const std::size_t n = f.size();
    const ElementData* element = element_from_atom_name(f[2]);
    if (element == nullptr) {
      structure_error(source, line, "unknown element: atom name '" + std::string(f[2]) + "' names no element");
    }
    StructureAtom atom;
    atom.element = element->symbol;
    atom.line = line;
    atom.x = parse_number(f[n - 5], source, line, "x coordinate");
    atom.y = parse_number(f[n - 4], source, line, "y coordinate");
    atom.z = parse_number(f[n - 3], source, line, "z coordinate");
    atom.charge = parse_number(f[n - 2], source, line, "charge");
    atom.radius = parse_number(f[n - 1], source, line, "radius");
    if (atom.radius < 0) structure_error(source, line, "the radius must not be negative");
    s.atoms.push_back(atom);
  }
  if (s.atoms.empty()) structure_error(source, "no atoms (no ATOM or HETATM record)");
  check_pqr_columns(s);
  s.has_charges = true;
  s.has_radii = true;
  return s;
}

}  // namespace quorvant::study
