// Lennard-Jones tables supplied by the user: CSV lines
// `element,gas,epsilon_J,sigma_A`.

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "io/whole_file.hpp"
#include "study/element_table.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

// Turns CSV text into Lennard-Jones entries and stops at the first bad line through
// structure_error. The file reader checks the path, loads the bytes and hands them to the parser,
// which cuts the text into lines, trims them, splits them at commas and checks the cells from left
// to right. Entries keep the order of their lines and duplicates stay in, which matters because
// the lookup lets later entries override earlier ones.
std::string trimmed(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return std::string(text.substr(a, b - a));
}

// Empty cells are kept: "He,,1" gives three cells and a trailing comma adds an empty last one, so
// the caller's count of four notices a missing or extra comma. Quotes have no special meaning.
std::vector<std::string> split_commas(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    cells.push_back(
        trimmed(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return cells;
}

}  // namespace

std::vector<LennardJonesEntry> parse_lennard_jones_csv(const std::string& text, const std::string& source) {
  std::vector<LennardJonesEntry> entries;
  const std::vector<std::string_view> lines = split_lines(text);
  bool first_content = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const std::string content = trimmed(lines[i]);
    if (content.empty() || content[0] == '#') continue;
    const std::vector<std::string> cells = split_commas(content);
    // Only the first line that is neither blank nor a comment can be a header, and the match is
    // case-sensitive.
    if (first_content && cells[0].rfind("element", 0) == 0) {
      first_content = false;
      continue;
    }
    first_content = false;
    if (cells.size() != 4) {
      structure_error(source, line,
                      "expected 4 comma-separated fields 'element,gas,epsilon_J,sigma_A' (found " +
                          std::to_string(cells.size()) + ")");
    }
    const ElementData* element = find_element(cells[0]);
    if (element == nullptr) structure_error(source, line, "unknown element '" + cells[0] + "'");
    if (cells[1].empty()) structure_error(source, line, "the gas name is empty");
    LennardJonesEntry entry;
    // The table's spelling replaces the file's, so "CL" is stored as "Cl"; the gas name stays as
    // written.
    entry.element = element->symbol;
    entry.gas = cells[1];
    entry.values.epsilon = parse_number(cells[2], source, line, "epsilon");
    entry.values.sigma = parse_number(cells[3], source, line, "sigma");
    // parse_number accepts zero and negative values, so the range is checked here.
    if (!(entry.values.epsilon > 0)) structure_error(source, line, "epsilon must be greater than 0 (in J)");
    if (!(entry.values.sigma > 0)) structure_error(source, line, "sigma must be greater than 0 (in angstrom)");
    entries.push_back(entry);
  }
  if (entries.empty()) structure_error(source, "no Lennard-Jones entries");
  return entries;
}

std::vector<LennardJonesEntry> read_lennard_jones_csv(const std::string& path) {
  if (const std::optional<std::string> problem = input_file_problem(path, kMaxInputFileBytes)) {
    structure_error(path, *problem);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) structure_error(path, "cannot open the file for reading");
  std::ostringstream text;
  text << in.rdbuf();
  return parse_lennard_jones_csv(text.str(), path);
}

}  // namespace quorvant::study
