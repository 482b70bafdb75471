// Structure files: the choice of reader and reading the file.

#include "study/structure_file.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <optional>
#include <sstream>

#include "io/whole_file.hpp"
#include "quorvant/parameters.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

// In the order of StructureFormat.
constexpr std::array<const char*, 3> kFormatNames = {"xyz", "pqr", "table"};

}  // namespace

const char* format_name(StructureFormat format) {
  const auto i = static_cast<std::size_t>(format);
  return i < kFormatNames.size() ? kFormatNames[i] : "?";
}

std::optional<StructureFormat> format_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kFormatNames.size(); ++i) {
    if (name == kFormatNames[i]) return static_cast<StructureFormat>(i);
  }
  return std::nullopt;
}

std::span<const char* const> format_names() { return kFormatNames; }

bool format_from_extension(const std::string& path, StructureFormat& format) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "xyz") {
    format = StructureFormat::xyz;
    return true;
  }
  if (extension == "pqr") {
    format = StructureFormat::pqr;
    return true;
  }
  return false;
}

namespace {

Structure parse_by_format(const std::string& text, const std::string& source, StructureFormat format) {
  switch (format) {
    case StructureFormat::xyz:
      return parse_xyz(text, source);
    case StructureFormat::pqr:
      return parse_pqr(text, source);
    case StructureFormat::table:
      return parse_atom_table(text, source);
  }
  structure_error(source, "unknown structure format");
}

}  // namespace

Structure parse_structure(const std::string& text, const std::string& source, StructureFormat format) {
  Structure structure = parse_by_format(text, source, format);
  if (structure.atoms.size() > static_cast<std::size_t>(kMaxAtoms)) {
    structure_error(source, "holds " + std::to_string(structure.atoms.size()) + " atoms, more than " +
                                std::to_string(kMaxAtoms) + ", the most a study may hold");
  }
  return structure;
}

Structure read_structure_file(const std::string& path, StructureFormat format) {
  if (const std::optional<std::string> problem = input_file_problem(path, kMaxInputFileBytes)) {
    structure_error(path, *problem);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) structure_error(path, "cannot open the file for reading");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) structure_error(path, "cannot read the file");
  return parse_structure(text.str(), path, format);
}

}  // namespace quorvant::study
