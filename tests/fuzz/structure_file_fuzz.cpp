// Fuzz target: the structure-file readers of `quorvant prepare` on arbitrary
// bytes.
//
// The first byte picks the layout: 'x' xyz, 'p' pqr, 't' the atom table,
// 'm' mfj, 'b' PDB, 'c' mmCIF, '2' mol2, 's' SDF, any other byte the layout
// of its value modulo the number of layouts; the rest is the file text. Any
// text must either be refused with a host error whose message names the
// file, or give conformers, each of atoms that a study can be built from:
// elements of the table, finite coordinates, a charge on every atom or on
// none, a finite, non-negative radius where the file gives radii, no NUL
// byte inside the numbers and symbols of an xyz, table or mfj atom line. The
// outcome depends on the text alone: read again under another file name it
// is the same. An accepted structure is then handed to the study builder,
// which must refuse it with a host error or build a study.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "quorvant/host.hpp"
#include "study/element_table.hpp"
#include "study/structure_file.hpp"
#include "study/study.hpp"

namespace {

using quorvant::study::Structure;
using quorvant::study::StructureAtom;
using quorvant::study::StructureFormat;

struct Outcome {
  bool accepted = false;
  std::string message;  // without the file name
  std::vector<Structure> conformers;
};

Outcome read(const std::string& text, const std::string& source, StructureFormat format) {
  Outcome outcome;
  try {
    outcome.conformers = quorvant::study::parse_structures(text, source, format);
    outcome.accepted = true;
  } catch (const quorvant::HostError& error) {
    const std::string message = error.what();
    if (message.rfind(source + ":", 0) != 0) std::abort();  // the message names the file
    outcome.message = message.substr(source.size());
  }
  return outcome;
}

bool same_atom(const StructureAtom& a, const StructureAtom& b) {
  const auto same = [](double u, double v) { return u == v || (std::isnan(u) && std::isnan(v)); };
  return a.element == b.element && a.x == b.x && a.y == b.y && a.z == b.z && same(a.charge, b.charge) &&
         same(a.radius, b.radius) && a.line == b.line;
}

std::string_view atom_line(std::string_view text, int line) {
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  const std::size_t end = text.find('\n', start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

void check_accepted(const Structure& s, const std::string& text) {
  if (s.atoms.empty()) std::abort();
  const bool lines_counted = s.format == StructureFormat::xyz || s.format == StructureFormat::pqr ||
                             s.format == StructureFormat::table || s.format == StructureFormat::mfj ||
                             s.format == StructureFormat::mol2 || s.format == StructureFormat::sdf;
  long line_count = 1;
  for (char c : text) line_count += c == '\n' ? 1 : 0;
  for (const StructureAtom& atom : s.atoms) {
    if (quorvant::study::find_element(atom.element) == nullptr) std::abort();
    if (!std::isfinite(atom.x) || !std::isfinite(atom.y) || !std::isfinite(atom.z)) std::abort();
    if (s.has_charges != !std::isnan(atom.charge)) std::abort();
    if (s.has_charges && !std::isfinite(atom.charge)) std::abort();
    if (s.has_radii && !(std::isfinite(atom.radius) && atom.radius >= 0)) std::abort();
    if (lines_counted ? (atom.line < 1 || atom.line > line_count) : atom.line != 0) std::abort();
    // Every field of an xyz, table or mfj atom line is a number or an
    // element symbol, none of which holds a NUL byte.
    const bool whole_line_read =
        s.format == StructureFormat::xyz || s.format == StructureFormat::table || s.format == StructureFormat::mfj;
    if (whole_line_read && atom_line(text, atom.line).find('\0') != std::string_view::npos) std::abort();
  }
}

void build_study(const Structure& s, quorvant::study::IonModel model) {
  quorvant::study::StudyOptions options;
  options.model = model;
  options.steps = 10;
  if (!s.has_charges) options.charge = 1;
  try {
    quorvant::study::prepare_study(s, options);
  } catch (const quorvant::HostError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string_view letters = "xptmbc2s";  // in the order of StructureFormat
  const std::size_t letter = letters.find(static_cast<char>(data[0]));
  const std::size_t index = letter != std::string_view::npos ? letter : data[0] % letters.size();
  const StructureFormat format = static_cast<StructureFormat>(index);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const Outcome first = read(text, "fuzz.structure", format);
  const Outcome again = read(text, "another name", format);
  if (first.accepted != again.accepted || first.message != again.message) std::abort();
  if (!first.accepted) return 0;
  if (first.conformers.empty() || first.conformers.size() != again.conformers.size()) std::abort();
  for (std::size_t k = 0; k < first.conformers.size(); ++k) {
    const Structure& a = first.conformers[k];
    const Structure& b = again.conformers[k];
    check_accepted(a, text);
    if (a.atoms.size() != b.atoms.size() || a.title != b.title) std::abort();
    for (std::size_t i = 0; i < a.atoms.size(); ++i) {
      if (!same_atom(a.atoms[i], b.atoms[i])) std::abort();
    }
  }
  // The study builder on the first conformer and the last.
  build_study(first.conformers.front(), quorvant::study::IonModel::trajectory);
  build_study(first.conformers.back(), quorvant::study::IonModel::hard_sphere);
  return 0;
}
