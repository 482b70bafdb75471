// Conformer ensembles: names, energies, one study per conformer and the
// ensemble's list.

#include "study/conformer_set.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "io/atomic_write.hpp"
#include "io/output_folder.hpp"
#include "io/whole_file.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "study/structure_lines.hpp"

namespace quorvant::study {

namespace {

// Turns the structures of several files into named conformers, gives them energies in kJ/mol and
// writes one parameter file for each plus the list of the ensemble. Naming comes first, because
// the names serve in error messages and as file names. Energies come either from a data item of
// each structure or from a separate text matched by position; they are optional and go into the
// list alone, not into the studies. Bad input ends in structure_error or host_raise_error, and the
// code after these calls relies on their not returning.
struct EnergyUnit {
  const char* name;
  double kj_per_mol;
};

// CODATA 2018: the electronvolt and the hartree times the Avogadro constant.
constexpr EnergyUnit kEnergyUnits[] = {
    {"kJ/mol", 1.0},
    {"kcal/mol", 4.184},
    {"eV", 96.48533212331},
    {"hartree", 2625.4996394799},
};

// Only the last extension is dropped: "run/a.b.xyz" gives "a.b".
std::string stem_of(const std::string& path) {
  const std::filesystem::path p(path);
  return p.stem().string();
}

}  // namespace

std::vector<Conformer> name_conformers(const std::vector<std::vector<Structure>>& files) {
  std::vector<Conformer> out;
  for (const std::vector<Structure>& file : files) {
    // Every inner vector must hold at least one structure, since front() of an empty one is
    // undefined.
    const std::string stem = stem_of(file.front().source);
    // The number of digits in the count: 12 structures give width 2 and the names stem-01 to
    // stem-12, which sort as text in file order.
    const std::size_t width = std::to_string(file.size()).size();
    for (std::size_t k = 0; k < file.size(); ++k) {
      Conformer c;
      c.structure = file[k];
      if (file.size() == 1) {
        c.name = stem;
      } else {
        std::string number = std::to_string(k + 1);
        // k + 1 is at most the count, so it has no more digits than width and the subtraction
        // cannot wrap.
        number.insert(0, width - number.size(), '0');
        c.name = stem + "-" + number;
      }
      // Names become file names, so a repeated one would overwrite a study. Files of one structure
      // each, a/x.sdf and b/x.sdf, clash as "x"; so does a single x-1.sdf with the first of
      // several in x.sdf.
      for (const Conformer& other : out) {
        if (other.name == c.name) {
          structure_error(c.structure.source, "its conformer would be named '" + c.name + "' as one of " +
                                                  other.structure.source + " is: give files of different names");
        }
      }
      out.push_back(std::move(c));
    }
  }
  return out;
}

namespace {

// The match is exact, case included. The pointer refers to the constant table and stays valid.
const EnergyUnit* energy_unit(std::string_view name) {
  for (const EnergyUnit& u : kEnergyUnits) {
    if (name == u.name) return &u;
  }
  return nullptr;
}

}  // namespace

void energies_from_field(std::vector<Conformer>& conformers, const std::string& field) {
  // The last colon divides the field, so the item's name may hold colons itself: "a:b:eV" is the
  // item "a:b" in eV.
  const std::size_t colon = field.rfind(':');
  const EnergyUnit* unit = colon == std::string::npos ? nullptr : energy_unit(field.substr(colon + 1));
  // Colon 0 means an empty name. A missing colon, or nothing after it, has already left unit null.
  if (colon == 0 || unit == nullptr) {
    host_raise_error(kBadInputIdentifier,
                     "energy field '" + field + "' must be NAME:UNIT, UNIT one of kJ/mol, kcal/mol, eV, hartree");
  }
  const std::string name = field.substr(0, colon);
  for (Conformer& c : conformers) {
    const std::string where = "conformer " + c.name + " (" + c.structure.source + ")";
    const std::string* value = nullptr;
    for (const auto& [key, text] : c.structure.data_items) {
      // The search goes on after a match, so the last of several items with the same name counts.
      if (key == name) value = &text;
    }
    if (value == nullptr) host_raise_error(kBadInputIdentifier, where + " has no data item '" + name + "'");
    const std::vector<std::string_view> words = split_fields(*value);
    char* end = nullptr;
    // Any count of words but one leaves number empty, which is refused below. The copy gives
    // strtod the terminating zero that a string_view does not promise.
    const std::string number = words.size() == 1 ? std::string(words[0]) : std::string();
    const double energy = std::strtod(number.c_str(), &end);
    // strtod also reads "inf", "nan" and hexadecimal such as "0x10"; the permitted characters rule
    // these out. The test of end below catches leftovers, as in "1.5-2", and isfinite catches
    // overflow, as in "1e999".
    const bool plain = number.find_first_not_of("0123456789+-.eE") == std::string::npos;
    if (number.empty() || end != number.c_str() + number.size() || !plain || !std::isfinite(energy)) {
      host_raise_error(kBadInputIdentifier, where + ": its '" + name + "' is '" + *value + "', not one number");
    }
    // For example, 2 kcal/mol is stored as 8.368 kJ/mol.
    c.energy = energy * unit->kj_per_mol;
  }
}

std::vector<double> parse_energies(const std::string& text, const std::string& source) {
  std::vector<double> energies;
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Counted from 1 over all lines, skipped ones included, so that messages agree with an editor.
    const int line = static_cast<int>(i) + 1;
    const std::vector<std::string_view> f = split_fields(lines[i]);
    // The test for no fields must come first, as f[0] does not exist on a blank line.
    if (f.empty() || f[0].front() == '#') continue;
    if (f.size() != 2) structure_error(source, line, "expected 'VALUE UNIT' (UNIT kJ/mol, kcal/mol, eV or hartree)");
    const double value = parse_number(f[0], source, line, "energy");
    const EnergyUnit* unit = energy_unit(f[1]);
    if (unit == nullptr) {
      structure_error(source, line, "energy unit '" + std::string(f[1]) + "' is none of kJ/mol, kcal/mol, eV, hartree");
    }
    energies.push_back(value * unit->kj_per_mol);
  }
  // A text of nothing but blank lines and comments ends here.
  if (energies.empty()) structure_error(source, "no energies");
  return energies;
}

std::vector<double> read_energies_file(const std::string& path) {
  return parse_energies(read_whole_file(path, "cannot open the file for reading"), path);
}

void assign_energies(std::vector<Conformer>& conformers, const std::vector<double>& energies,
                     const std::string& source) {
  // Energies are matched by position alone, so a differing count would shift or lack values. The
  // check precedes the first assignment, and a refusal leaves the conformers unchanged.
  if (energies.size() != conformers.size()) {
    structure_error(source, "gives " + std::to_string(energies.size()) + " energies for " +
                                std::to_string(conformers.size()) + " conformers");
  }
  for (std::size_t i = 0; i < energies.size(); ++i) conformers[i].energy = energies[i];
}

std::vector<PreparedConformer> prepare_conformers(const std::vector<Conformer>& conformers,
                                                  const StudyOptions& options) {
  std::vector<PreparedConformer> out;
  for (const Conformer& c : conformers) {
    PreparedConformer p;
    // Points into the caller's vector, which must outlive the result and must not be resized
    // meanwhile.
    p.conformer = &c;
    p.study = prepare_study(c.structure, options);
    out.push_back(std::move(p));
  }
  return out;
}

std::string ensemble_list_text(const std::vector<PreparedConformer>& prepared, const StudyOptions& options) {
  // The ordered form keeps the keys as inserted; the plain json type would sort them.
  nlohmann::ordered_json list;
  list["temperature_K"] = options.temperature;
  list["conformers"] = nlohmann::ordered_json::array();
  for (const PreparedConformer& p : prepared) {
    nlohmann::ordered_json c;
    c["name"] = p.conformer->name;
    // Has to be the file name that write_ensemble builds; it is given without the folder.
    c["parameters"] = p.conformer->name + ".json";
    c["source"] = p.conformer->structure.source;
    c["title"] = p.conformer->structure.title;
    c["atoms"] = p.conformer->structure.atoms.size();
    c["total_charge"] = p.study.total_charge;
    if (p.conformer->energy) {
      c["energy_kJ_per_mol"] = *p.conformer->energy;
    } else {
      // The key is written in either case, with null for a conformer without an energy.
      c["energy_kJ_per_mol"] = nullptr;
    }
    list["conformers"].push_back(c);
  }
  // Indented by two, with non-ASCII text kept as it is. Bytes that are not valid UTF-8, possible
  // in a title, are replaced; the default handler would throw.
  return list.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

std::vector<std::string> write_ensemble(const std::string& folder, const std::vector<Conformer>& conformers,
                                        const StudyOptions& options) {
  std::error_code error;
  // A folder that already exists is no error. Only the last level is made, so a missing parent is
  // one.
  std::filesystem::create_directory(folder, error);
  if (error) host_raise_error(kBadInputIdentifier, folder + ": cannot make the folder (" + error.message() + ")");
  const std::string list_path = (std::filesystem::path(folder) / "ensemble.json").string();
  check_output_folder(list_path, "ensemble list");
  // Every study is built before any file is written: a conformer that cannot
  // be prepared leaves the folder as it was.
  const std::vector<PreparedConformer> prepared = prepare_conformers(conformers, options);
  std::vector<std::string> lines;
  for (const PreparedConformer& p : prepared) {
    for (const std::string& note : p.study.notes) lines.push_back("note: " + p.conformer->name + ": " + note);
    const std::string path = (std::filesystem::path(folder) / (p.conformer->name + ".json")).string();
    write_parameter_file(path, p.study.inputs);
    char charge[32];
    // Six significant digits at most, which with sign and exponent fit the 32 bytes.
    std::snprintf(charge, sizeof charge, "%.6g", p.study.total_charge);
    lines.push_back("wrote " + path + " (" + std::to_string(p.conformer->structure.atoms.size()) +
                    " atoms, total charge " + charge + " e" +
                    (p.conformer->structure.title.empty() ? "" : ", '" + p.conformer->structure.title + "'") + ")");
  }
  // Written last, so that the new list appears only once every parameter file it names has been
  // written.
  write_text_atomically(list_path, ensemble_list_text(prepared, options));
  lines.push_back("wrote " + list_path + " (" + std::to_string(prepared.size()) + " conformers)");
  return lines;
}

}  // namespace quorvant::study
