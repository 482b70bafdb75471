#pragma once
// The table of a conformer ensemble: per conformer its cross section, K0,
// copies, effective temperature and warnings, from the result file of its
// run, and the Boltzmann-weighted mean cross section at the gas temperature
// when the conformers have energies (docs/prepare.md, Conformer ensembles).

#include <optional>
#include <string>
#include <vector>

namespace quorvant {

// One conformer of an ensemble list (ensemble.json, written by prepare).
struct EnsembleEntry {
  std::string name;
  std::string title;
  std::optional<double> energy;  // kJ/mol
};

struct EnsembleList {
  std::string folder;      // where the list, the studies and the result files are
  double temperature = 0;  // K
  std::vector<EnsembleEntry> entries;
};

// Reads an ensemble list; a bad list is a bad-input HostError naming it.
EnsembleList read_ensemble_list(const std::string& path);

struct EnsembleRow {
  std::string name;
  std::string title;
  std::optional<double> energy;  // kJ/mol
  std::string result_path;
  std::string figure;              // "encounters" or "drift": the cross section taken
  double cross_section = 0;        // A^2
  double cross_section_error = 0;  // the larger of its two standard errors, A^2
  double reduced_mobility = 0;     // K0, cm^2/(V s)
  double reduced_mobility_error = 0;
  double copies = 0;
  double effective_temperature = 0;  // K
  std::vector<std::string> warnings;
  double weight = 0;  // Boltzmann weight; 0 without energies
};

// The row of a conformer from its result file: folder/NAME.result.json, or
// folder/NAME.result.mat (whose warnings the table cannot read). A missing
// file, or one without a summary at the list's temperature, is a bad-input
// HostError naming the conformer.
EnsembleRow ensemble_row(const EnsembleList& list, const EnsembleEntry& entry);

struct WeightedMean {
  bool defined = false;  // every conformer has an energy
  double cross_section = 0;
  double error = 0;  // the conformers' errors combined with their weights; the energies taken as exact
};

// Sets each row's weight, exp(-(E - E_min) / (R T)) normalised to a sum of
// 1, and returns the weighted mean; undefined (weights 0) unless every row
// has an energy.
WeightedMean boltzmann_mean(std::vector<EnsembleRow>& rows, double temperature);

// The table as CSV (a header, one line per conformer, a last line for the
// weighted mean when it is defined) and as JSON.
std::string ensemble_csv(const std::vector<EnsembleRow>& rows, const WeightedMean& mean);
std::string ensemble_json(const std::vector<EnsembleRow>& rows, const WeightedMean& mean, double temperature);

}  // namespace quorvant
