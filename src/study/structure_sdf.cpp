// MDL molfiles and SD files: every record (up to a "$$$$" line) is a
// conformer, its first line the title. The V2000 atom block gives the
// coordinates in columns 1-30, the symbol in columns 32-34, the mass
// difference in 35-36 and the charge code in 37-39; "M  CHG" lines, when a
// record has them, replace every charge of its atom block, and "M  ISO"
// lines give isotopes. The V3000 atom block (`M  V30 index type x y z aamap
// [CHG=c] [MASS=m] ...`) is read as well. Charges are the formal charges,
// given when any atom of the record has one. Hydrogen of mass 2 is D; no
// other isotope is in the element table.

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "study/element_table.hpp"
#include "study/structure_elements.hpp"
#include "study/structure_file.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

struct Record {
  std::vector<std::string_view> lines;
  int first_line = 1;  // 1-based line of lines[0] in the file
};

std::string_view column(std::string_view line, std::size_t start, std::size_t width) {
  if (start >= line.size()) return {};
  std::string_view field = line.substr(start, width);
  const std::vector<std::string_view> f = split_fields(field);
  return f.empty() ? std::string_view{} : f.front();
}

// The element of a symbol with a mass number (0: the element's own).
std::string element_with_mass(std::string_view symbol, long mass_number, const std::string& source, int line) {
  const ElementData& element = element_from_field(symbol, source, line);
  if (mass_number == 0) return element.symbol;
  if (std::string_view(element.symbol) == "H" && mass_number == 2) return "D";
  refuse_unknown_element(source, line,
                         "isotope " + std::to_string(mass_number) + std::string(element.symbol) +
                             " (of the isotopes only D is in the table)");
}

long whole(std::string_view field, const std::string& source, int line, const std::string& what) {
  const double value = parse_number(field, source, line, what);
  if (value != std::floor(value) || std::fabs(value) > 1000) {
    structure_error(source, line, what + " '" + std::string(field) + "' is not a whole number");
  }
  return static_cast<long>(value);
}

// The mass number of the isotope in an atom block's mass difference: the
// element's rounded atomic weight plus the difference.
long mass_number_of(std::string_view symbol, long difference, const std::string& source, int line) {
  if (difference == 0) return 0;
  const ElementData& element = element_from_field(symbol, source, line);
  return std::lround(element.atomic_weight) + difference;
}

void read_v2000(const Record& r, long count, const std::string& source, Structure& s) {
  const auto line_of = [&](std::size_t i) { return r.first_line + static_cast<int>(i); };
  if (r.lines.size() < 4 + static_cast<std::size_t>(count)) {
    structure_error(source, line_of(3),
                    "the counts line says " + std::to_string(count) + " atoms but the record holds fewer lines");
  }
  std::vector<long> mass_numbers;
  std::vector<int> charges;
  for (long k = 0; k < count; ++k) {
    const std::size_t i = 4 + static_cast<std::size_t>(k);
    const std::string_view text = r.lines[i];
    const int line = line_of(i);
    if (text.size() < 34) structure_error(source, line, "short atom line (the symbol belongs in columns 32-34)");
    StructureAtom atom;
    atom.line = line;
    atom.x = parse_number(column(text, 0, 10), source, line, "x coordinate");
    atom.y = parse_number(column(text, 10, 10), source, line, "y coordinate");
    atom.z = parse_number(column(text, 20, 10), source, line, "z coordinate");
    const std::string_view symbol = column(text, 31, 3);
    if (symbol.empty()) structure_error(source, line, "no element symbol in columns 32-34");
    atom.element = element_from_field(symbol, source, line).symbol;
    const std::string_view difference = column(text, 34, 2);
    mass_numbers.push_back(
        difference.empty() ? 0
                           : mass_number_of(symbol, whole(difference, source, line, "mass difference"), source, line));
    const std::string_view code_field = column(text, 36, 3);
    const long code = code_field.empty() ? 0 : whole(code_field, source, line, "charge code");
    if (code < 0 || code > 7)
      structure_error(source, line, "charge code '" + std::string(code_field) + "' is not 0 to 7");
    charges.push_back(code == 0 || code == 4 ? 0 : 4 - static_cast<int>(code));
    s.atoms.push_back(atom);
  }
  // The properties block: M  CHG replaces the atom block's charges.
  bool chg_seen = false;
  for (std::size_t i = 4 + static_cast<std::size_t>(count); i < r.lines.size(); ++i) {
    const std::string_view text = r.lines[i];
    if (text.starts_with("M  END")) break;
    const bool chg = text.starts_with("M  CHG");
    const bool iso = text.starts_with("M  ISO");
    if (!chg && !iso) continue;
    const int line = line_of(i);
    const std::vector<std::string_view> f = split_fields(text.substr(6));
    if (f.empty())
      structure_error(source, line, "expected the number of entries after " + std::string(text.substr(0, 6)));
    const long n = whole(f[0], source, line, "number of entries");
    if (n < 1 || f.size() != 1 + 2 * static_cast<std::size_t>(n)) {
      structure_error(source, line, "expected " + std::string(f[0]) + " pairs of atom number and value");
    }
    if (chg && !chg_seen) {
      for (int& q : charges) q = 0;
      chg_seen = true;
    }
    for (long p = 0; p < n; ++p) {
      const long a = whole(f[1 + 2 * static_cast<std::size_t>(p)], source, line, "atom number");
      const long v = whole(f[2 + 2 * static_cast<std::size_t>(p)], source, line, chg ? "charge" : "mass number");
      if (a < 1 || a > count) structure_error(source, line, "atom number " + std::to_string(a) + " is not an atom");
      if (chg) charges[static_cast<std::size_t>(a - 1)] = static_cast<int>(v);
      if (iso) mass_numbers[static_cast<std::size_t>(a - 1)] = v;
    }
  }
  bool charged = false;
  for (std::size_t k = 0; k < s.atoms.size(); ++k) {
    s.atoms[k].element = element_with_mass(s.atoms[k].element, mass_numbers[k], source, s.atoms[k].line);
    s.atoms[k].charge = charges[k];
    charged = charged || charges[k] != 0;
  }
  s.has_charges = charged;
}

// V3000 lines of a record: "M  V30 " taken off, continuation lines ("-" at
// the end) joined; with the 1-based line where each starts.
std::vector<std::pair<std::string, int>> v30_lines(const Record& r) {
  std::vector<std::pair<std::string, int>> out;
  bool continued = false;
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const std::string_view text = r.lines[i];
    if (!text.starts_with("M  V30 ")) {
      continued = false;
      continue;
    }
    std::string_view body = text.substr(7);
    const bool next = !body.empty() && body.back() == '-';
    if (next) body.remove_suffix(1);
    if (continued) {
      out.back().first += body;
    } else {
      out.emplace_back(std::string(body), r.first_line + static_cast<int>(i));
    }
    continued = next;
  }
  return out;
}

void read_v3000(const Record& r, const std::string& source, Structure& s) {
  const std::vector<std::pair<std::string, int>> lines = v30_lines(r);
  std::size_t i = 0;
  while (i < lines.size() && split_fields(lines[i].first) != std::vector<std::string_view>{"BEGIN", "ATOM"}) ++i;
  if (i == lines.size()) structure_error(source, r.first_line, "V3000 record without a BEGIN ATOM block");
  bool charged = false;
  for (++i; i < lines.size(); ++i) {
    const std::vector<std::string_view> f = split_fields(lines[i].first);
    const int line = lines[i].second;
    if (f.size() == 2 && f[0] == "END" && f[1] == "ATOM") break;
    if (f.size() < 6) structure_error(source, line, "short V3000 atom line (expected 'index type x y z aamap ...')");
    StructureAtom atom;
    atom.line = line;
    atom.x = parse_number(f[2], source, line, "x coordinate");
    atom.y = parse_number(f[3], source, line, "y coordinate");
    atom.z = parse_number(f[4], source, line, "z coordinate");
    long mass = 0;
    int charge = 0;
    for (std::size_t k = 6; k < f.size(); ++k) {
      if (f[k].starts_with("CHG=")) charge = static_cast<int>(whole(f[k].substr(4), source, line, "charge"));
      if (f[k].starts_with("MASS=")) mass = std::lround(parse_number(f[k].substr(5), source, line, "mass"));
    }
    const ElementData& element = element_from_field(f[1], source, line);
    if (mass != 0 && mass == std::lround(element.atomic_weight)) mass = 0;
    atom.element = element_with_mass(f[1], mass, source, line);
    atom.charge = charge;
    charged = charged || charge != 0;
    s.atoms.push_back(atom);
  }
  if (i == lines.size()) structure_error(source, r.first_line, "V3000 atom block without END ATOM");
  s.has_charges = charged;
}

// The data items after "M  END": a line "> ... <NAME> ..." and the value on
// the line after it (an item's further lines are kept out).
std::vector<std::pair<std::string, std::string>> data_items_of(const Record& r) {
  std::vector<std::pair<std::string, std::string>> items;
  std::size_t i = 0;
  while (i < r.lines.size() && !r.lines[i].starts_with("M  END")) ++i;
  for (++i; i < r.lines.size(); ++i) {
    const std::string_view line = r.lines[i];
    if (!line.starts_with(">")) continue;
    const std::size_t open = line.find('<');
    const std::size_t close = open == std::string_view::npos ? open : line.find('>', open);
    if (close == std::string_view::npos) continue;
    const std::string name(line.substr(open + 1, close - open - 1));
    const std::string value = i + 1 < r.lines.size() ? std::string(r.lines[i + 1]) : std::string();
    items.emplace_back(name, value);
  }
  return items;
}

std::vector<Record> records_of(const std::vector<std::string_view>& lines) {
  std::vector<Record> records;
  Record current;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (current.lines.empty()) current.first_line = static_cast<int>(i) + 1;
    if (lines[i].starts_with("$$$$")) {
      records.push_back(current);
      current = Record{};
      continue;
    }
    current.lines.push_back(lines[i]);
  }
  bool trailing = false;
  for (std::string_view l : current.lines) trailing = trailing || !is_blank(l);
  if (trailing) records.push_back(current);
  return records;
}

}  // namespace

std::vector<Structure> parse_sdf(const std::string& text, const std::string& source) {
  std::vector<Structure> out;
  for (const Record& r : records_of(split_lines(text))) {
    Structure s;
    s.source = source;
    s.format = StructureFormat::sdf;
    if (r.lines.size() < 4)
      structure_error(source, r.first_line, "short record (expected three header lines and the counts line)");
    s.title = std::string(r.lines[0]);
    const std::string_view counts = r.lines[3];
    const int counts_line = r.first_line + 3;
    if (counts.find("V3000") != std::string_view::npos) {
      read_v3000(r, source, s);
    } else {
      const std::string_view atoms = column(counts, 0, 3);
      if (atoms.empty())
        structure_error(source, counts_line, "expected the atom count in columns 1-3 of the counts line");
      const long count = parse_count(atoms, source, counts_line, "atom count");
      read_v2000(r, count, source, s);
    }
    if (s.atoms.empty()) structure_error(source, counts_line, "no atoms (the atom count is 0)");
    s.data_items = data_items_of(r);
    // Formal charges of 0 on every atom are no charges: --charge gives them.
    if (!s.has_charges) {
      for (StructureAtom& atom : s.atoms) atom.charge = std::numeric_limits<double>::quiet_NaN();
    }
    out.push_back(std::move(s));
  }
  if (out.empty()) structure_error(source, "no atoms (no molfile record)");
  return out;
}

}  // namespace quorvant::study
