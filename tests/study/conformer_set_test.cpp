// Conformer ensembles: names, energies and the list of the ensemble.

#include "study/conformer_set.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "quorvant/host.hpp"

namespace quorvant::study {
namespace {

using ::testing::HasSubstr;

// The build supplies QUORVANT_SOURCE_DIR, so the example files are found whatever directory the
// tests run from; the trailing slash lets a bare file name be appended.
const std::string kExamples = std::string(QUORVANT_SOURCE_DIR) + "/examples/";

TEST(ConformerSet, NamesFromTheFilesAndNumbersEnergiesInTheirUnits) {
  std::vector<std::vector<Structure>> files;
  files.push_back(read_structure_files(kExamples + "glycylglycine_conformers.pdb", StructureFormat::pdb));
  files.push_back(read_structure_files(kExamples + "glycylglycine.sdf", StructureFormat::sdf));
  // The outer vector holds one entry per file, and the result is flat in file order: the PDB
  // file's three models at 0 to 2, the SDF structure at 3. A file with several structures gives
  // names with a suffix counted from 1; a file with one gives its bare stem.
  std::vector<Conformer> c = name_conformers(files);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].name, "glycylglycine_conformers-1");
  EXPECT_EQ(c[2].name, "glycylglycine_conformers-3");
  EXPECT_EQ(c[3].name, "glycylglycine");
  EXPECT_EQ(c[1].structure.title, "model 2");

  // Comment and blank lines give no value, so these six lines yield four energies, all converted
  // to kJ/mol.
  const std::vector<double> e = parse_energies("# mine\n1 kJ/mol\n1 kcal/mol\n\n1 eV\n1 hartree\n", "e.txt");
  ASSERT_EQ(e.size(), 4u);
  EXPECT_DOUBLE_EQ(e[1], 4.184);
  EXPECT_NEAR(e[2], 96.485, 1e-3);
  EXPECT_NEAR(e[3], 2625.50, 1e-2);
  // Energies are matched to conformers by position, so the hartree line lands on the SDF
  // structure.
  assign_energies(c, e, "e.txt");
  EXPECT_DOUBLE_EQ(*c[3].energy, e[3]);

  StudyOptions options;
  options.steps = 10;
  const std::vector<PreparedConformer> p = prepare_conformers(c, options);
  const nlohmann::json list = nlohmann::json::parse(ensemble_list_text(p, options));
  EXPECT_EQ(list["temperature_K"], 300.0);
  ASSERT_EQ(list["conformers"].size(), 4u);
  EXPECT_EQ(list["conformers"][1]["parameters"], "glycylglycine_conformers-2.json");
  EXPECT_EQ(list["conformers"][1]["title"], "model 2");
  EXPECT_EQ(list["conformers"][1]["total_charge"], 1.0);
  EXPECT_DOUBLE_EQ(list["conformers"][1]["energy_kJ_per_mol"].get<double>(), 4.184);
  // The description counts within the conformer's own file, hence 3 here although the ensemble
  // holds 4.
  EXPECT_THAT(p[1].study.inputs.description, HasSubstr("Conformer 2 of 3 of"));
}

TEST(ConformerSet, EnergiesFromADataItemOfTheFile) {
  std::vector<Conformer> c =
      name_conformers({read_structure_files(kExamples + "glycylglycine_conformers.sdf", StructureFormat::sdf)});
  ASSERT_EQ(c.size(), 3u);
  energies_from_field(c, "Energy:kcal/mol");
  // The same force-field energies as the energies file of the PDB models.
  const std::vector<double> file = read_energies_file(kExamples + "glycylglycine_conformers_energies.txt");
  for (std::size_t i = 0; i < c.size(); ++i) EXPECT_DOUBLE_EQ(*c[i].energy, file[i]) << i;
  // The first three fail on the field text itself: no unit, an unknown unit, an empty name. The
  // last is well formed but asks for an item the conformers lack, so the message names the first
  // conformer instead.
  const std::pair<const char*, const char*> bad[] = {
      {"Energy", "must be NAME:UNIT"},
      {"Energy:kcal", "must be NAME:UNIT"},
      {":kJ/mol", "must be NAME:UNIT"},
      {"Enthalpy:kJ/mol", "conformer glycylglycine_conformers-1 ("},
  };
  for (const auto& [field, message] : bad) {
    try {
      energies_from_field(c, field);
      ADD_FAILURE() << field;
    } catch (const HostError& error) {
      EXPECT_THAT(error.what(), HasSubstr(message)) << field;
    }
  }
  // Only the second conformer is spoiled, so the error must name number 2. The unit belongs in the
  // field argument; the item must hold a number alone.
  c[1].structure.data_items = {{"Energy", "24.4 kcal"}};
  try {
    energies_from_field(c, "Energy:kcal/mol");
    ADD_FAILURE() << "'24.4 kcal' read as a number";
  } catch (const HostError& error) {
    EXPECT_THAT(error.what(), HasSubstr("conformer glycylglycine_conformers-2"));
    EXPECT_THAT(error.what(), HasSubstr("'24.4 kcal', not one number"));
  }
}

TEST(ConformerSet, RefusesBadEnergiesAndNamesTwice) {
  // The last case has no line number because no single line is at fault.
  const std::pair<const char*, const char*> bad[] = {
      {"1.0\n", "e.txt:1: expected 'VALUE UNIT'"},
      {"1.0 kJ\n", "e.txt:1: energy unit 'kJ' is none of"},
      {"x kJ/mol\n", "e.txt:1: energy 'x' is not a number"},
      {"# none\n", "e.txt: no energies"},
  };
  for (const auto& [text, message] : bad) {
    try {
      parse_energies(text, "e.txt");
      ADD_FAILURE() << text;
    } catch (const HostError& error) {
      EXPECT_THAT(error.what(), HasSubstr(message));
    }
  }
  // Each file holds one structure, so neither name gets a number and the shared stem collides
  // despite the different extensions.
  std::vector<std::vector<Structure>> files;
  files.push_back(read_structure_files(kExamples + "glycylglycine.sdf", StructureFormat::sdf));
  files.push_back(read_structure_files(kExamples + "glycylglycine.pdb", StructureFormat::pdb));
  try {
    name_conformers(files);
    ADD_FAILURE() << "two conformers named glycylglycine";
  } catch (const HostError& error) {
    EXPECT_THAT(error.what(), HasSubstr("would be named 'glycylglycine'"));
  }
  // One file alone has no name clash, which leaves the count mismatch as the only reason to
  // refuse.
  std::vector<Conformer> one = name_conformers({files[0]});
  try {
    assign_energies(one, {1.0, 2.0}, "e.txt");
    ADD_FAILURE() << "two energies for one conformer";
  } catch (const HostError& error) {
    EXPECT_THAT(error.what(), HasSubstr("e.txt: gives 2 energies for 1 conformers"));
  }
}

}  // namespace
}  // namespace quorvant::study
