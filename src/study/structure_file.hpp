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
//   mfj    the table with a count of coordinate sets on line 2, one set of
//          atom rows after the other
//   pdb, mmcif  through the structure library (every model a conformer)
//   mol2, sdf   Tripos mol2 and MDL molfiles (every molecule a conformer)
//
// An xyz file of several frames, a multi-model PDB or mmCIF file, a mol2 or
// SDF file of several molecules and an mfj file of several sets hold one
// structure per conformer (parse_structures).
//
// A bad file raises a HostError (bad input) whose message names the file,
// the line and what is wrong.

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvant::study {

enum class StructureFormat { xyz, pqr, table, mfj, pdb, mmcif, mol2, sdf };

struct StructureAtom {
  std::string element;                                       // symbol as in the element table
  double x = 0, y = 0, z = 0;                                // A
  double charge = std::numeric_limits<double>::quiet_NaN();  // e; NaN: not given
  double radius = std::numeric_limits<double>::quiet_NaN();  // A; NaN: not given
  int line = 0;  // 1-based line of the file; 0 for a file read through the structure library
};

struct Structure {
  std::string source;  // the file name, for messages
  StructureFormat format = StructureFormat::xyz;
  std::string title;  // the conformer's title in the file (comment line, model, molecule name); may be empty
  // Named values the file gives with the structure (an SDF record's data
  // items, "> <NAME>" and the line after it), in the file's order.
  std::vector<std::pair<std::string, std::string>> data_items;
  int conformer = 1;        // its place among the file's conformers, from 1
  int conformer_count = 1;  // the file's conformers
  std::vector<StructureAtom> atoms;
  bool has_charges = false;  // every atom carries a charge
  bool has_radii = false;    // every atom carries a radius
};

// The format's name: "xyz", "pqr", "table", "mfj", "pdb", "mmcif", "mol2", "sdf".
const char* format_name(StructureFormat format);
// The format a name gives, letter for letter as format_name writes it ("XYZ"
// is none); nullopt for any other text.
std::optional<StructureFormat> format_from_name(std::string_view name);
// The formats' names in the order of StructureFormat.
std::span<const char* const> format_names();

// The format for a file name by its extension (any case): .xyz, .pqr, .mfj,
// .pdb and .ent, .cif and .mmcif, .mol2, .sdf, .sd and .mol; otherwise none.
bool format_from_extension(const std::string& path, StructureFormat& format);
// The extensions format_from_extension knows, for messages.
const char* known_extensions_text();

// One reader per layout; each returns every conformer of the file, at
// least one.
std::vector<Structure> parse_xyz_frames(const std::string& text, const std::string& source);
std::vector<Structure> parse_mfj(const std::string& text, const std::string& source);
std::vector<Structure> parse_pdb(const std::string& text, const std::string& source);
std::vector<Structure> parse_mmcif(const std::string& text, const std::string& source);
std::vector<Structure> parse_mol2(const std::string& text, const std::string& source);
std::vector<Structure> parse_sdf(const std::string& text, const std::string& source);

// Layouts of one structure each; an xyz file of one frame.
Structure parse_xyz(const std::string& text, const std::string& source);
Structure parse_pqr(const std::string& text, const std::string& source);
Structure parse_atom_table(const std::string& text, const std::string& source);

// Every conformer of a file (a UTF-8 byte-order mark at its start is
// skipped).
std::vector<Structure> parse_structures(const std::string& text, const std::string& source, StructureFormat format);
// The one structure of a file; a file of several conformers is refused.
Structure parse_structure(const std::string& text, const std::string& source, StructureFormat format);

// Reads and parses a file (an unreadable file is a bad-input error too).
std::vector<Structure> read_structure_files(const std::string& path, StructureFormat format);
Structure read_structure_file(const std::string& path, StructureFormat format);

}  // namespace quorvant::study
