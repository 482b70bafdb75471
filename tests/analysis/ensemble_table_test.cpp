// The table of a conformer ensemble: Boltzmann weights and the weighted
// mean with its error, the CSV form, and the lists it refuses.

#include "analysis/ensemble_table.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "quorvant/host.hpp"

namespace quorvant {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks the conformer table from both ends: rows built in memory go through the weighting and the
// CSV writer, and list files written to a temporary directory go through the reader. The row
// helper leaves title, warnings and weight at their defaults. boltzmann_mean writes the weights
// back into the rows it is given, so it has to run before a check of a weight or of a CSV that
// shows them.
EnsembleRow row(const char* name, std::optional<double> energy, double omega, double error) {
  EnsembleRow r;
  r.name = name;
  r.energy = energy;
  r.cross_section = omega;
  r.cross_section_error = error;
  r.figure = "encounters";
  return r;
}

TEST(EnsembleTable, BoltzmannWeightsAndTheWeightedMean) {
  const double rt = 6.02214076e23 * 1.380649e-23 / 1000 * 300;  // kJ/mol at 300 K
  std::vector<EnsembleRow> rows = {row("a", 10.0, 100, 2), row("b", 10.0 + rt, 110, 4), row("c", 10.0, 90, 2)};
  // b lies exactly one RT (about 2.494 kJ/mol) above a and c, so the unnormalised weights are 1,
  // 0.368 and 1, their sum 2.368, and the mean 230.47 / 2.368 = 97.33.
  const WeightedMean mean = boltzmann_mean(rows, 300);
  ASSERT_TRUE(mean.defined);
  const double e = std::exp(-1.0), total = 2 + e;
  EXPECT_NEAR(rows[0].weight, 1 / total, 1e-14);
  EXPECT_NEAR(rows[1].weight, e / total, 1e-14);
  EXPECT_NEAR(mean.cross_section, (100 + 110 * e + 90) / total, 1e-12);
  // The errors add in quadrature, each scaled by its weight: sqrt(2^2 + (4e)^2 + 2^2) / total =
  // 3.188 / 2.368 = 1.35.
  EXPECT_NEAR(mean.error, std::sqrt(4 + 16 * e * e + 4) / total, 1e-12);
  // Energies far above the lowest weigh nothing, without overflow.
  std::vector<EnsembleRow> far = {row("a", -5000.0, 100, 1), row("b", 5000.0, 300, 1)};
  // exp(5000 / 2.494) is beyond the range of a double, so the weights must come from energies
  // relative to the lowest; b then gets exp(-4009), which is zero.
  EXPECT_DOUBLE_EQ(boltzmann_mean(far, 300).cross_section, 100);
  // Without an energy for every conformer there is no mean.
  std::vector<EnsembleRow> some = {row("a", 1.0, 100, 1), row("b", std::nullopt, 120, 1)};
  const WeightedMean none = boltzmann_mean(some, 300);
  EXPECT_FALSE(none.defined);
  // One missing energy leaves even the row that has an energy without a weight.
  EXPECT_EQ(some[0].weight, 0);
  const std::string csv = ensemble_csv(some, none);
  EXPECT_THAT(csv, Not(HasSubstr("Boltzmann")));
  EXPECT_THAT(ensemble_csv(rows, mean), HasSubstr("\"Boltzmann-weighted mean\",,,1,,"));
}

TEST(EnsembleTable, CsvQuotesTitlesAndWarnings) {
  std::vector<EnsembleRow> rows = {row("a", std::nullopt, 100, 2)};
  rows[0].title = "model \"1\", relaxed";
  rows[0].warnings = {"one", "two"};
  const std::string csv = ensemble_csv(rows, WeightedMean{});
  // An undefined mean leaves the weight column empty, next to the empty energy; quotes inside a
  // title are doubled.
  EXPECT_THAT(csv, HasSubstr("\"a\",\"model \"\"1\"\", relaxed\",,,encounters,100,2,"));
  EXPECT_THAT(csv, HasSubstr(",\"one; two\"\n"));
}

TEST(EnsembleTable, BadListsAndMissingResultsNameTheFile) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("quorvant_ensemble_list_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::pair<const char*, const char*> cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"conformers\": [{\"name\": \"a\"}]}", "no temperature_K"},
      {"{\"temperature_K\": 300, \"conformers\": []}", "no conformers"},
      {"{\"temperature_K\": -1, \"conformers\": [{\"name\": \"a\"}]}", "temperature_K must be positive"},
      {"{\"temperature_K\": 300, \"conformers\": [{\"title\": \"a\"}]}", "conformer 1 has no name"},
      {"{\"temperature_K\": 300, \"conformers\": [{\"name\": \"../a\"}]}", "is no file name"},
      {"{\"temperature_K\": 300, \"conformers\": [{\"name\": \"a\", \"energy_kJ_per_mol\": \"low\"}]}",
       "energy_kJ_per_mol must be a number or null"},
  };
  const std::string path = (dir / "ensemble.json").string();
  for (const auto& [text, message] : cases) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
    try {
      read_ensemble_list(path);
      ADD_FAILURE() << text;
    } catch (const HostError& error) {
      EXPECT_THAT(error.what(), HasSubstr(path + ": "));
      EXPECT_THAT(error.what(), HasSubstr(message));
    }
  }
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs("{\"temperature_K\": 300, \"conformers\": [{\"name\": \"a\", \"energy_kJ_per_mol\": null}]}", f);
  std::fclose(f);
  const EnsembleList list = read_ensemble_list(path);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_FALSE(list.entries[0].energy);
  try {
    // The result file is sought beside the list, in a directory that holds only ensemble.json, so
    // the call must throw.
    ensemble_row(list, list.entries[0]);
    ADD_FAILURE() << "no result file";
  } catch (const HostError& error) {
    EXPECT_THAT(error.what(), HasSubstr("conformer a: no result file " + (dir / "a.result.json").string()));
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quorvant
