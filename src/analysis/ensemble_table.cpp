// The table of a conformer ensemble from the result files of its runs.

#include "analysis/ensemble_table.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "analysis/summary_reader.hpp"
#include "io/result_reader.hpp"
#include "io/whole_file.hpp"
#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

// The molar gas constant, kJ/(mol K): the Avogadro and Boltzmann constants
// of the 2018 SI, exact.
constexpr double kGasConstant = 6.02214076e23 * 1.380649e-23 / 1000;

// Never returns, so the checks below need no else branch: the code after a refused condition can
// rely on it being false.
[[noreturn]] void refuse(const std::string& message) { host_raise_error(kBadInputIdentifier, message); }

// A missing figure becomes NaN rather than an error. It carries through the arithmetic and ends as
// an empty CSV field or a JSON null.
double figure(const SummaryValues& values, const char* name) {
  const auto it = values.find(name);
  return it == values.end() ? std::nan("") : it->second;
}

std::vector<std::string> json_warnings(const std::string& path) {
  std::vector<std::string> warnings;
  // With exceptions turned off, a text that does not parse comes back as a discarded value and
  // simply yields no warnings. Each key is tested with contains first, because operator[] on a
  // const object must not be given a missing key.
  const nlohmann::json file = nlohmann::json::parse(read_whole_file(path), nullptr, false);
  if (file.is_discarded() || !file.contains("summary") || !file["summary"].contains("warnings")) return warnings;
  for (const nlohmann::json& w : file["summary"]["warnings"]) {
    if (w.is_string()) warnings.push_back(w.get<std::string>());
  }
  return warnings;
}

std::string number(double x) {
  // NaN and infinity become an empty field, so a reader of the table sees a gap and not a word in
  // a numeric column.
  if (!std::isfinite(x)) return "";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.6g", x);
  return buffer;
}

std::string csv_text(const std::string& text) {
  std::string out = "\"";
  // Inside a quoted field a quote is written twice: say "hi" becomes "say ""hi""". Commas and line
  // breaks need no change there.
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

nlohmann::ordered_json json_number(double x) {
  // JSON has no NaN or infinity, so these are written as null.
  return std::isfinite(x) ? nlohmann::ordered_json(x) : nlohmann::ordered_json(nullptr);
}

}  // namespace

EnsembleList read_ensemble_list(const std::string& path) {
  const nlohmann::json doc =
      nlohmann::json::parse(read_whole_file(path, "cannot open the file for reading"), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) refuse(path + ": not a JSON object (an ensemble.json of prepare)");
  if (!doc.contains("temperature_K") || !doc["temperature_K"].is_number()) {
    refuse(path + ": no temperature_K (a number)");
  }
  if (!doc.contains("conformers") || !doc["conformers"].is_array() || doc["conformers"].empty()) {
    refuse(path + ": no conformers (a list of them)");
  }
  EnsembleList list;
  // The result files are looked for next to the list. A bare file name has an empty parent, which
  // makes the paths relative to the working directory.
  list.folder = std::filesystem::path(path).parent_path().string();
  list.temperature = doc["temperature_K"].get<double>();
  // The temperature later divides the energies in the Boltzmann exponent, so zero must not get
  // through.
  if (!(list.temperature > 0) || !std::isfinite(list.temperature)) refuse(path + ": temperature_K must be positive");
  std::size_t index = 0;
  for (const nlohmann::json& c : doc["conformers"]) {
    // Counted up before use, so that messages number the conformers from 1.
    ++index;
    const std::string where = path + ": conformer " + std::to_string(index);
    if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || c["name"].get<std::string>().empty()) {
      refuse(where + " has no name");
    }
    EnsembleEntry e;
    e.name = c["name"].get<std::string>();
    // The name becomes part of the result file's name in the list's folder; a slash would point
    // into another folder.
    if (e.name.find('/') != std::string::npos || e.name == "." || e.name == "..") {
      refuse(where + ": the name '" + e.name + "' is no file name");
    }
    if (c.contains("title") && c["title"].is_string()) e.title = c["title"].get<std::string>();
    // A missing or null energy is allowed and leaves the optional empty, but a single such
    // conformer leaves the whole table without a weighted mean.
    if (c.contains("energy_kJ_per_mol") && !c["energy_kJ_per_mol"].is_null()) {
      // The type is tested before the conversion, which would throw the library's own exception
      // for a string instead of naming the conformer.
      if (!c["energy_kJ_per_mol"].is_number()) refuse(where + ": energy_kJ_per_mol must be a number or null");
      e.energy = c["energy_kJ_per_mol"].get<double>();
      if (!std::isfinite(*e.energy)) refuse(where + ": energy_kJ_per_mol must be finite");
    }
    list.entries.push_back(e);
  }
  return list;
}

EnsembleRow ensemble_row(const EnsembleList& list, const EnsembleEntry& entry) {
  EnsembleRow row;
  row.name = entry.name;
  row.title = entry.title;
  row.energy = entry.energy;
  const std::filesystem::path folder(list.folder);
  const std::string json_path = (folder / (entry.name + ".result.json")).string();
  const std::string mat_path = (folder / (entry.name + ".result.mat")).string();
  // The JSON file wins when both exist; it is also the only one whose warnings are read below.
  if (std::filesystem::exists(json_path)) {
    row.result_path = json_path;
  } else if (std::filesystem::exists(mat_path)) {
    row.result_path = mat_path;
  } else {
    refuse("conformer " + entry.name + ": no result file " + json_path + " (run quorvant run " +
           (folder / (entry.name + ".json")).string() + " --output " + json_path + " first)");
  }
  read_result_file(row.result_path);  // checks the file
  const SummaryValues values = read_summary_values(row.result_path);
  if (values.empty()) refuse(row.result_path + ": no summary (a result file of quorvant run has one)");
  const double temperature = figure(values, "temperature");
  // The tolerance is relative, about 3e-7 K at 298.15 K, and absorbs rounding only. Written as a
  // negation so that a summary without a temperature (NaN) is refused too.
  if (!(std::fabs(temperature - list.temperature) <= 1e-9 * list.temperature)) {
    refuse(row.result_path + ": its run is at " + number(temperature) + " K, the ensemble's at " +
           number(list.temperature) + " K");
  }
  const double encounters = figure(values, "encounter_cross_section");
  // The encounters' figure is preferred whenever it is finite. This one flag picks the label, the
  // value and the error, so the three cannot come from different sources.
  const bool from_encounters = std::isfinite(encounters);
  row.figure = from_encounters ? "encounters" : "drift";
  row.cross_section = from_encounters ? encounters : figure(values, "cross_section");
  const double relative = from_encounters ? figure(values, "encounter_cross_section_relative_error")
                                          : figure(values, "cross_section_relative_error");
  // From relative to absolute: 150 A^2 with a relative error of 0.01 gives 1.5 A^2. An undefined
  // error stays NaN.
  row.cross_section_error = relative * row.cross_section;
  row.reduced_mobility = figure(values, "reduced_mobility");
  row.reduced_mobility_error = figure(values, "reduced_mobility_error");
  row.copies = figure(values, "copies");
  row.effective_temperature = figure(values, "effective_temperature");
  if (row.result_path == json_path) row.warnings = json_warnings(json_path);
  return row;
}

WeightedMean boltzmann_mean(std::vector<EnsembleRow>& rows, double temperature) {
  WeightedMean mean;
  // Cleared first, so that the early returns leave no weights from a previous call.
  for (EnsembleRow& r : rows) r.weight = 0;
  if (rows.empty()) return mean;
  double lowest = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].energy) return mean;
    // Seeded with the first row's energy, because starting from 0 would give a wrong minimum when
    // all energies are positive.
    lowest = i == 0 ? *rows[i].energy : std::fmin(lowest, *rows[i].energy);
  }
  double total = 0;
  for (EnsembleRow& r : rows) {
    // Measured from the lowest energy, the largest term is exp(0) = 1, so the total is at least 1
    // and large absolute energies cannot make every term vanish. At 298.15 K, R T is about 2.479
    // kJ/mol: energies of 0 and 2.479 give 1 and 0.368, normalised to 0.731 and 0.269.
    r.weight = std::exp(-(*r.energy - lowest) / (kGasConstant * temperature));
    total += r.weight;
  }
  double variance = 0;
  for (EnsembleRow& r : rows) {
    r.weight /= total;
    mean.cross_section += r.weight * r.cross_section;
    // Independent errors add as squares of weight times error. With weights 0.731 and 0.269, cross
    // sections of 150 and 160 with errors 2 and 3 give a mean of 152.7 and an error of about 1.67.
    variance += r.weight * r.weight * r.cross_section_error * r.cross_section_error;
  }
  mean.error = std::sqrt(variance);
  mean.defined = true;
  return mean;
}

std::string ensemble_csv(const std::vector<EnsembleRow>& rows, const WeightedMean& mean) {
  std::string text =
      "conformer,title,energy_kJ_per_mol,weight,cross_section_from,cross_section_A2,cross_section_error_A2,"
      "K0_cm2_per_Vs,K0_error_cm2_per_Vs,copies,T_eff_K,warnings\n";
  for (const EnsembleRow& r : rows) {
    std::string warnings;
    for (const std::string& w : r.warnings) warnings += (warnings.empty() ? "" : "; ") + w;
    // The fields must keep the header's order of 12 columns. The weight is left empty, not 0, when
    // there is no weighted mean.
    text += csv_text(r.name) + "," + csv_text(r.title) + "," + (r.energy ? number(*r.energy) : "") + "," +
            (mean.defined ? number(r.weight) : "") + "," + r.figure + "," + number(r.cross_section) + "," +
            number(r.cross_section_error) + "," + number(r.reduced_mobility) + "," + number(r.reduced_mobility_error) +
            "," + number(r.copies) + "," + number(r.effective_temperature) + "," + csv_text(warnings) + "\n";
  }
  if (mean.defined) {
    // The run of commas fills the columns that have no mean; this line too must come to 12 fields
    // when a column is added.
    text += "\"Boltzmann-weighted mean\",,,1,," + number(mean.cross_section) + "," + number(mean.error) + ",,,,,\n";
  }
  return text;
}

std::string ensemble_json(const std::vector<EnsembleRow>& rows, const WeightedMean& mean, double temperature) {
  // The ordered type writes the keys in the order they are set here.
  nlohmann::ordered_json doc;
  doc["temperature_K"] = temperature;
  doc["conformers"] = nlohmann::ordered_json::array();
  for (const EnsembleRow& r : rows) {
    nlohmann::ordered_json c;
    c["name"] = r.name;
    c["title"] = r.title;
    c["result"] = r.result_path;
    c["energy_kJ_per_mol"] = r.energy ? json_number(*r.energy) : nlohmann::ordered_json(nullptr);
    c["weight"] = mean.defined ? json_number(r.weight) : nlohmann::ordered_json(nullptr);
    c["cross_section_from"] = r.figure;
    c["cross_section"] = json_number(r.cross_section);
    c["cross_section_error"] = json_number(r.cross_section_error);
    c["reduced_mobility"] = json_number(r.reduced_mobility);
    c["reduced_mobility_error"] = json_number(r.reduced_mobility_error);
    c["copies"] = json_number(r.copies);
    c["effective_temperature"] = json_number(r.effective_temperature);
    c["warnings"] = r.warnings;
    doc["conformers"].push_back(c);
  }
  if (mean.defined) {
    doc["boltzmann_mean"] = {{"cross_section", json_number(mean.cross_section)}, {"error", json_number(mean.error)}};
  } else {
    // The key is kept with null, so readers find it whether or not the mean is defined.
    doc["boltzmann_mean"] = nullptr;
  }
  // Bytes that are not valid UTF-8, in a title for instance, are replaced; the default handler
  // would throw and lose the whole table.
  return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace quorvant
