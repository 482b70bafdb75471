// Structure files: the choice of reader and reading the file.

#include "study/structure_file.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "io/whole_file.hpp"
#include "quorvant/parameters.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

// In the order of StructureFormat.
constexpr std::array<const char*, 8> kFormatNames = {"xyz", "pqr", "table", "mfj", "pdb", "mmcif", "mol2", "sdf"};

// Picks a reader by format, loads the file and returns its conformers in file order. Reading a
// file feeds parse_structures, which strips a byte-order mark, passes the text to the parser of
// the format, then numbers the conformers and checks their size. The single-structure functions
// run the same path and refuse a file with several conformers. Problems are raised through
// structure_error, which does not return.
struct Extension {
  const char* text;
  StructureFormat format;
};
// Keys are lower case because the lookup lowers the path's extension before comparing. No
// extension leads to the table format, so that one has to be chosen by name.
constexpr std::array<Extension, 11> kExtensions = {{
    {"xyz", StructureFormat::xyz},
    {"pqr", StructureFormat::pqr},
    {"mfj", StructureFormat::mfj},
    {"pdb", StructureFormat::pdb},
    {"ent", StructureFormat::pdb},
    {"cif", StructureFormat::mmcif},
    {"mmcif", StructureFormat::mmcif},
    {"mol2", StructureFormat::mol2},
    {"sdf", StructureFormat::sdf},
    {"sd", StructureFormat::sdf},
    {"mol", StructureFormat::sdf},
}};

std::vector<Structure> read_conformers(const std::string& text, const std::string& source, StructureFormat format);

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::vector<Structure> one(Structure structure) {
  std::vector<Structure> list;
  list.push_back(std::move(structure));
  return list;
}

}  // namespace

const char* format_name(StructureFormat format) {
  // A value outside the enumeration gives "?" instead of an index past the array.
  const auto i = static_cast<std::size_t>(format);
  return i < kFormatNames.size() ? kFormatNames[i] : "?";
}

std::optional<StructureFormat> format_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kFormatNames.size(); ++i) {
    // The index is cast straight to the enumerator, so kFormatNames and StructureFormat must
    // change together.
    if (name == kFormatNames[i]) return static_cast<StructureFormat>(i);
  }
  return std::nullopt;
}

std::span<const char* const> format_names() { return kFormatNames; }

bool format_from_extension(const std::string& path, StructureFormat& format) {
  const std::size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory: "run.1/ion" has no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const Extension& e : kExtensions) {
    if (extension == e.text) {
      // Written only on a match, so the caller's value is unchanged when the result is false.
      format = e.format;
      return true;
    }
  }
  return false;
}

const char* known_extensions_text() { return ".xyz, .pqr, .mfj, .pdb, .ent, .cif, .mmcif, .mol2, .sdf, .sd or .mol"; }

std::vector<Structure> parse_structures(const std::string& file_text, const std::string& source,
                                        StructureFormat format) {
  const std::string text =
      std::string_view(file_text).starts_with(kByteOrderMark) ? file_text.substr(kByteOrderMark.size()) : file_text;
  std::vector<Structure> conformers = read_conformers(text, source, format);
  for (std::size_t i = 0; i < conformers.size(); ++i) {
    // Set here for every format once the list is complete: three frames become 1 of 3, 2 of 3 and
    // 3 of 3.
    conformers[i].conformer = static_cast<int>(i) + 1;
    conformers[i].conformer_count = static_cast<int>(conformers.size());
    // The limit applies to each conformer, not to the file's total, so a file of many small frames
    // passes.
    if (conformers[i].atoms.size() > static_cast<std::size_t>(kMaxAtoms)) {
      structure_error(source, "holds " + std::to_string(conformers[i].atoms.size()) + " atoms, more than " +
                                  std::to_string(kMaxAtoms) + ", the most a study may hold");
    }
  }
  return conformers;
}

namespace {

// Parsers that return a single structure are wrapped by one(), so the callers handle a list
// whatever the format.
std::vector<Structure> read_conformers(const std::string& text, const std::string& source, StructureFormat format) {
  switch (format) {
    case StructureFormat::xyz:
      return parse_xyz_frames(text, source);
    case StructureFormat::pqr:
      return one(parse_pqr(text, source));
    case StructureFormat::table:
      return one(parse_atom_table(text, source));
    case StructureFormat::mfj:
      return parse_mfj(text, source);
    case StructureFormat::pdb:
      return parse_pdb(text, source);
    case StructureFormat::mmcif:
      return parse_mmcif(text, source);
    case StructureFormat::mol2:
      return parse_mol2(text, source);
    case StructureFormat::sdf:
      return parse_sdf(text, source);
  }
  // Reached only with a value outside the enumeration. Without a default case, a compiler can warn
  // when a new format is not handled above.
  structure_error(source, "unknown structure format");
}

Structure single_structure(std::vector<Structure> conformers) {
  // front() below relies on the readers' promise of at least one conformer.
  if (conformers.size() != 1) {
    structure_error(conformers.front().source,
                    "holds " + std::to_string(conformers.size()) +
                        " structures (conformers); prepare one study per conformer (quorvant prepare "
                        "--output-dir DIR, quorvant.prepare_many)");
  }
  return std::move(conformers.front());
}

}  // namespace

Structure parse_structure(const std::string& text, const std::string& source, StructureFormat format) {
  return single_structure(parse_structures(text, source, format));
}

std::vector<Structure> read_structure_files(const std::string& path, StructureFormat format) {
  // Checked before opening, so a file refused for its size is not loaded into memory.
  if (const std::optional<std::string> problem = input_file_problem(path, kMaxInputFileBytes)) {
    structure_error(path, *problem);
  }
  // Binary mode hands over the bytes unchanged; split_lines deals with carriage returns.
  std::ifstream in(path, std::ios::binary);
  if (!in) structure_error(path, "cannot open the file for reading");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) structure_error(path, "cannot read the file");
  return parse_structures(text.str(), path, format);
}

Structure read_structure_file(const std::string& path, StructureFormat format) {
  return single_structure(read_structure_files(path, format));
}

}  // namespace quorvant::study
