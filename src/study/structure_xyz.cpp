// XYZ structure files: frames of an atom count line, a comment line, then
// one line per atom, `element x y z` with an optional fifth field, the
// partial charge. The element is a symbol or an atomic number. Frames follow
// one another; each is a conformer, its comment line its title.

#include <string>

#include "study/element_table.hpp"
#include "study/structure_elements.hpp"
#include "study/structure_file.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

constexpr const char* kRecord = "expected 'element x y z [charge]'";

StructureAtom read_xyz_atom(std::string_view text, const std::string& source, int line) {
  const std::vector<std::string_view> f = split_fields(text);
  if (f.size() < 4) {
    structure_error(source, line, "short atom record (" + std::to_string(f.size()) + " fields, " + kRecord + ")");
  }
  if (f.size() > 5) {
    structure_error(source, line, "too many fields (" + std::to_string(f.size()) + ", " + kRecord + ")");
  }
  StructureAtom atom;
  atom.element = element_from_field(f[0], source, line).symbol;
  atom.line = line;
  atom.x = parse_number(f[1], source, line, "x coordinate");
  atom.y = parse_number(f[2], source, line, "y coordinate");
  atom.z = parse_number(f[3], source, line, "z coordinate");
  if (f.size() == 5) atom.charge = parse_number(f[4], source, line, "charge");
  return atom;
}

// A line that can open a frame: one whole number and nothing else.
bool is_count_line(std::string_view line) {
  const std::vector<std::string_view> f = split_fields(line);
  if (f.size() != 1) return false;
  for (char c : f[0]) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The frame whose count is on line index + 1 (0-based index); returns the
// index of the line after it.
std::size_t read_frame(const std::vector<std::string_view>& lines, std::size_t index, const std::string& source,
                       Structure& s) {
  const int count_line = static_cast<int>(index) + 1;
  const std::vector<std::string_view> head = split_fields(lines[index]);
  if (head.size() != 1)
    structure_error(source, count_line, "expected only the atom count on line " + std::to_string(count_line));
  const long count = parse_count(head[0], source, count_line, "atom count");
  if (count == 0) structure_error(source, count_line, "no atoms (the atom count is 0)");
  const long available = static_cast<long>(lines.size() - index) - 2;
  if (available < count) {
    structure_error(source, "the count on line " + std::to_string(count_line) + " says " + std::to_string(count) +
                                " atoms but the file holds " + std::to_string(available < 0 ? 0 : available) +
                                " atom lines");
  }
  if (index + 1 < lines.size()) s.title = std::string(lines[index + 1]);
  for (long i = 0; i < count; ++i) {
    const std::size_t at = index + 2 + static_cast<std::size_t>(i);
    s.atoms.push_back(read_xyz_atom(lines[at], source, static_cast<int>(at) + 1));
  }
  const bool first_charged = s.atoms.front().charge == s.atoms.front().charge;
  for (const StructureAtom& atom : s.atoms) {
    const bool charged = atom.charge == atom.charge;
    if (charged != first_charged) {
      structure_error(source, atom.line,
                      "charges must be given for every atom or for none (line " + std::to_string(s.atoms.front().line) +
                          (first_charged ? " has one" : " has none") + ")");
    }
  }
  s.has_charges = first_charged;
  return index + 2 + static_cast<std::size_t>(count);
}

}  // namespace

std::vector<Structure> parse_xyz_frames(const std::string& text, const std::string& source) {
  const std::vector<std::string_view> lines = split_lines(text);
  if (lines.empty() || is_blank(lines[0])) structure_error(source, 1, "expected the atom count on the first line");
  std::vector<Structure> frames;
  std::size_t next = 0;
  while (true) {
    Structure s;
    s.source = source;
    s.format = StructureFormat::xyz;
    const std::size_t count_index = next;
    next = read_frame(lines, next, source, s);
    frames.push_back(std::move(s));
    while (next < lines.size() && is_blank(lines[next])) ++next;
    if (next == lines.size()) break;
    if (!is_count_line(lines[next])) {
      // Neither blank nor the count of another frame: the count is wrong.
      const std::string count(split_fields(lines[count_index])[0]);
      structure_error(source, static_cast<int>(next) + 1,
                      "the count on line " + std::to_string(count_index + 1) + " says " + count +
                          " atoms but this line holds more");
    }
  }
  return frames;
}

Structure parse_xyz(const std::string& text, const std::string& source) {
  std::vector<Structure> frames = parse_xyz_frames(text, source);
  if (frames.size() != 1) {
    structure_error(source, "holds " + std::to_string(frames.size()) + " frames; expected one structure");
  }
  return std::move(frames.front());
}

}  // namespace quorvant::study
