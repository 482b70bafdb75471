#pragma once
// Ion structures read from a file: one record per atom with its element,
// its coordinates in angstrom and what the file says about its charge,
// mass and radius. Layouts accepted (docs/prepare.md):
//
//   xyz    count line, comment line, then `element x y z [charge]` per atom
//   pqr    ATOM/HETATM records `serial name residue [chain] resnum x y z
//          charge radius`; the element comes from the atom name
//   table  title, atom count, unit (ang or au), charge rule (calc, equal or
//          none), coordinate factor, then `x y z mass charge` per atom; the
//          mass identifies the element
//
// A bad file raises a HostError (bad input) whose message names the file,
// the line and what is wrong.

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvant::study {

enum class StructureFormat { xyz, pqr, table };

struct StructureAtom {
  std::string element;                                       // symbol as in the element table
  double x = 0, y = 0, z = 0;                                // A
  double charge = std::numeric_limits<double>::quiet_NaN();  // e; NaN: not given
  double radius = std::numeric_limits<double>::quiet_NaN();  // A; NaN: not given
  int line = 0;                                              // 1-based line of the file
};

struct Structure {
  std::string source;  // the file name, for messages
  StructureFormat format = StructureFormat::xyz;
  std::vector<StructureAtom> atoms;
  bool has_charges = false;  // every atom carries a charge
  bool has_radii = false;    // every atom carries a radius
};

// The format's name: "xyz", "pqr" or "table".
const char* format_name(StructureFormat format);
// The format a name gives, letter for letter as format_name writes it ("XYZ"
// is none); nullopt for any other text.
std::optional<StructureFormat> format_from_name(std::string_view name);
// The formats' names in the order of StructureFormat.
std::span<const char* const> format_names();

// The format for a file name: .xyz and .pqr by extension (any case);
// otherwise none.
bool format_from_extension(const std::string& path, StructureFormat& format);

Structure parse_xyz(const std::string& text, const std::string& source);
Structure parse_pqr(const std::string& text, const std::string& source);
Structure parse_atom_table(const std::string& text, const std::string& source);
Structure parse_structure(const std::string& text, const std::string& source, StructureFormat format);

// Reads and parses a file (an unreadable file is a bad-input error too).
Structure read_structure_file(const std::string& path, StructureFormat format);

}  // namespace quorvant::study
