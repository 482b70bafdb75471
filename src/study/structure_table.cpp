// Atom tables in the layout common among trajectory-method programs: five
// header lines (title; atom count; length unit `ang` or `au`; charge rule
// `calc`, `equal` or `none`; a factor on the coordinates), then one row
// `x y z mass charge` per atom. The mass identifies the element.
//
// The mfj layout has the count of coordinate sets on line 2 (the header is
// then six lines); the sets follow one another, each set after the first
// either right after the previous one or after one separator line of its
// own (the same for every set).

#include <cctype>
#include <cmath>
#include <string>
#include <utility>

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
// header (on factor_line), which must stay a finite number too.
double scaled_coordinate(std::string_view field, double scale, const std::string& source, int line,
                         const std::string& what, int factor_line) {
  const double value = parse_number(field, source, line, what) * scale;
  if (!std::isfinite(value)) {
    structure_error(source, line,
                    what + " '" + std::string(field) + "' times the unit and the coordinate factor of line " +
                        std::to_string(factor_line) + " is not finite");
  }
  return value;
}

bool is_whole_number(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The header from the atom count on (0-based index count_index): count,
// unit, charge rule, factor.
struct TableHeader {
  long count = 0;
  double scale = 1;
  bool charges = false;
  std::size_t first_row = 0;  // 0-based index of the first atom row
};

TableHeader read_header(const std::vector<std::string_view>& lines, std::size_t c, const std::string& source,
                        StructureFormat format) {
  TableHeader h;
  const int count_line = static_cast<int>(c) + 1;
  h.count = parse_count(header_word(lines, c, source, "the atom count"), source, count_line, "atom count");
  if (h.count == 0) structure_error(source, count_line, "no atoms (the atom count is 0)");
  const std::string unit = lower(header_word(lines, c + 1, source, "the length unit (ang or au)"));
  if (unit != "ang" && unit != "au") {
    std::string hint;
    if (format == StructureFormat::table && is_whole_number(unit) && c + 2 < lines.size() && !is_blank(lines[c + 2])) {
      const std::string next = lower(split_fields(lines[c + 2])[0]);
      if (next == "ang" || next == "au") {
        hint =
            " (with the count of coordinate sets on line 2 and the atom count on line 3 this is the mfj "
            "layout: give --format mfj)";
      }
    }
    structure_error(source, count_line + 1,
                    "length unit '" + unit + "' is neither 'ang' (angstrom) nor 'au' (bohr)" + hint);
  }
  const std::string rule = lower(header_word(lines, c + 2, source, "the charge rule (calc, equal or none)"));
  if (rule != "calc" && rule != "equal" && rule != "none") {
    structure_error(source, count_line + 2, "charge rule '" + rule + "' is none of calc, equal, none");
  }
  const double factor = parse_number(header_word(lines, c + 3, source, "the coordinate factor"), source, count_line + 3,
                                     "coordinate factor");
  h.scale = factor * (unit == "au" ? kBohrInAngstrom : 1.0);
  h.charges = rule == "calc";
  h.first_row = c + 4;
  return h;
}

// The atom rows of one set, from the 0-based index first on.
void read_rows(const std::vector<std::string_view>& lines, std::size_t first, const TableHeader& h,
               const std::string& source, Structure& s) {
  const long count = h.count;
  const bool charges = h.charges;
  const double scale = h.scale;
  const int factor_line = static_cast<int>(h.first_row);
  for (long i = 0; i < count; ++i) {
    const int line = static_cast<int>(first) + static_cast<int>(i) + 1;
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
    atom.x = scaled_coordinate(f[0], scale, source, line, "x coordinate", factor_line);
    atom.y = scaled_coordinate(f[1], scale, source, line, "y coordinate", factor_line);
    atom.z = scaled_coordinate(f[2], scale, source, line, "z coordinate", factor_line);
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
  s.has_charges = charges;
}

// Lines up to the last one that is not blank.
std::size_t used_lines(const std::vector<std::string_view>& lines) {
  std::size_t n = lines.size();
  while (n > 0 && is_blank(lines[n - 1])) --n;
  return n;
}

}  // namespace

Structure parse_atom_table(const std::string& text, const std::string& source) {
  Structure s;
  s.source = source;
  s.format = StructureFormat::table;
  const std::vector<std::string_view> lines = split_lines(text);
  if (lines.empty()) structure_error(source, 1, "empty file: expected the title line");
  const TableHeader h = read_header(lines, 1, source, StructureFormat::table);
  const long count = h.count;
  const long available = static_cast<long>(lines.size()) - 5;
  if (available < count) {
    structure_error(source, "the count on line 2 says " + std::to_string(count) + " atoms but the file holds " +
                                std::to_string(available < 0 ? 0 : available) + " atom rows");
  }
  s.title = std::string(lines[0]);
  read_rows(lines, h.first_row, h, source, s);
  for (std::size_t i = static_cast<std::size_t>(count) + 5; i < lines.size(); ++i) {
    if (!is_blank(lines[i])) {
      structure_error(source, static_cast<int>(i) + 1,
                      "the count on line 2 says " + std::to_string(count) + " atoms but this line holds more");
    }
  }
  return s;
}

std::vector<Structure> parse_mfj(const std::string& text, const std::string& source) {
  const std::vector<std::string_view> lines = split_lines(text);
  if (lines.empty()) structure_error(source, 1, "empty file: expected the title line");
  const long sets =
      parse_count(header_word(lines, 1, source, "the number of coordinate sets"), source, 2, "number of sets");
  if (sets == 0) structure_error(source, 2, "no coordinate sets (the number of sets is 0)");
  const TableHeader h = read_header(lines, 2, source, StructureFormat::mfj);
  // Every set after the first either follows at once or after a separator
  // line; the lines in use tell which.
  const long used = static_cast<long>(used_lines(lines)) - static_cast<long>(h.first_row);
  const long bare = sets * h.count;
  const long separated = bare + (sets - 1);
  if (used != bare && used != separated) {
    structure_error(source, "the header says " + std::to_string(sets) + " sets of " + std::to_string(h.count) +
                                " atoms (" + std::to_string(bare) + " atom rows, or " + std::to_string(separated) +
                                " lines with a separator line before each set after the first) but the file "
                                "holds " +
                                std::to_string(used < 0 ? 0 : used) + " lines after the header");
  }
  const std::size_t stride = static_cast<std::size_t>(h.count) + (used == separated && sets > 1 ? 1 : 0);
  std::vector<Structure> out;
  for (long k = 0; k < sets; ++k) {
    Structure s;
    s.source = source;
    s.format = StructureFormat::mfj;
    std::size_t first = h.first_row + static_cast<std::size_t>(k) * stride;
    if (k > 0 && stride > static_cast<std::size_t>(h.count)) {
      s.title = std::string(lines[first - 1]);
    } else {
      s.title = k == 0 ? std::string(lines[0]) : "set " + std::to_string(k + 1);
    }
    read_rows(lines, first, h, source, s);
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace quorvant::study
