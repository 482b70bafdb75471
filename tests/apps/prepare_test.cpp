// `quorvant prepare` and the checks `quorvant run` makes before it starts,
// through the program.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_runner.hpp"

namespace {

using nlohmann::json;
using quorvant::testing::ProgramOutcome;
using quorvant::testing::read_file;
using quorvant::testing::ScratchFolder;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Drives the built program as a user would and judges it by its exit code, its output and the JSON
// files it leaves. The first group of tests turns shipped structure files into parameter files and
// often passes these on to `run` and `ensemble`, so that one command's output is the next one's
// input. The second group alters a parameter file and watches whether `run` refuses it, warns or
// goes ahead. Refused input is expected to exit with code 2 and a message on stderr. Each test
// works in a scratch folder of its own.
const std::string kExamples = std::string(QUORVANT_SOURCE_DIR) + "/examples/";

// Keeps the lines that begin with the program's warning prefix, so the same words later in a line
// do not count. Empty text gives an empty list. For a last line without a newline, `end` is npos
// and substr cuts the oversized length down to what is left.
std::vector<std::string> warning_lines(const std::string& err) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = err.find('\n', start);
    const std::string line = err.substr(start, end - start);
    if (line.rfind("quorvant: warning: ", 0) == 0) lines.push_back(line);
    // npos + 1 wraps round to 0, so without this break an unterminated last line would send the
    // scan back to the beginning for ever.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Every command must arrive at a total charge of 1 e, whether the charge comes from --charge or
// from the structure file itself.
TEST(PrepareCommand, ShippedStructuresGiveCompleteParameterFiles) {
  const ScratchFolder dir("prepare_examples");
  const std::vector<std::vector<std::string>> commands = {
      {"prepare", kExamples + "hydronium.xyz", "--charge", "1"},
      {"prepare", kExamples + "methylammonium.xyz", "--gas", "He", "--model", "trajectory"},
      {"prepare", kExamples + "methylammonium.pqr", "--gas", "N2", "--model", "hard-sphere"},
      {"prepare", kExamples + "tetramethylammonium.txt", "--format", "table", "--charge", "1", "--model", "sphere"},
      {"prepare", kExamples + "glycylglycine.pdb"},
      {"prepare", kExamples + "glycylglycine.cif", "--gas", "N2"},
      {"prepare", kExamples + "glycylglycine.mol2", "--model", "hard-sphere"},
      {"prepare", kExamples + "glycylglycine.sdf", "--charge", "1"},
      {"prepare", kExamples + "glycylglycine.mfj"},
  };
  // The loop takes a copy because the output option is appended to the arguments, while `commands`
  // is const.
  for (std::vector<std::string> args : commands) {
    args.insert(args.end(), {"--output", (dir / "p.json").string()});
    const ProgramOutcome o = dir.run(args);
    ASSERT_EQ(o.exit_code, 0) << args[1] << "\n" << o.err;
    EXPECT_THAT(o.err, HasSubstr("total charge 1 e"));
    const json doc = json::parse(read_file(dir / "p.json"));
    // The 53 inputs, the description and the rotation scheme; in N2 also what its nitrogen values are.
    const bool nitrogen = std::find(args.begin(), args.end(), "N2") != args.end();
    // Comparing the exact number of keys catches an input that was added as well as one that was
    // lost; a deliberate change to the written keys has to change these counts too.
    EXPECT_EQ(doc.size(), nitrogen ? 56u : 55u) << args[1];
    EXPECT_EQ(doc.contains("nitrogen"), nitrogen) << args[1];
    // The path is matched without quotes, so this relies on a source directory whose name has no
    // spaces or other characters a shell needs quoted.
    EXPECT_THAT(doc["description"].get<std::string>(), HasSubstr("Prepared by: quorvant prepare " + args[1]));
    EXPECT_EQ(doc["rotation"], "conserving") << args[1];
    // Removing the file makes sure the next command is judged by its own output and not by this
    // one's.
    fs::remove(dir / "p.json");
  }
}

TEST(PrepareCommand, BadFilesAndOptionsExitTwoAndWriteNothing) {
  const ScratchFolder dir("prepare_bad");
  std::FILE* f = std::fopen((dir / "bad.xyz").c_str(), "w");
  std::fputs("2\nion\nC 0 0 0 1\nH 1.0 0.0\n", f);
  std::fclose(f);
  f = std::fopen((dir / "ion.dat").c_str(), "w");
  // The contents follow the same layout as an XYZ file; only the extension .dat leaves the format
  // open.
  std::fputs("1\nion\nC 0 0 0 1\n", f);
  std::fclose(f);
  // A PDB file without the element column: as PQR its occupancy would be the
  // charge and its B-factor the radius.
  f = std::fopen((dir / "no_elements.pdb").c_str(), "w");
  std::fputs(
      "ATOM      1  N   GLY A   1       1.122  -0.078   0.039  1.00  0.00\n"
      "ATOM      2  CA  GLY A   1       2.618  -0.011   0.040  1.00  0.00\n"
      "ATOM      3  C   GLY A   1       3.066   1.449   0.056  1.00  0.00\n",
      f);
  std::fclose(f);
  const std::string out = (dir / "p.json").string();
  // The rows fail for different reasons: the contents of the file, an unknown layout, missing
  // charges, a bad option value, a missing output folder, or more structures than a single
  // --output can hold.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"prepare", (dir / "bad.xyz").string(), "--output", out}, "bad.xyz:4: short atom record"},
      {{"prepare", (dir / "ion.dat").string(), "--output", out}, "cannot tell the layout from the file name"},
      {{"prepare", kExamples + "hydronium.xyz", "--output", out}, "gives no charges"},
      {{"prepare", kExamples + "methylammonium.xyz", "--temperature", "-5", "--output", out}, "--temperature"},
      {{"prepare", kExamples + "methylammonium.xyz", "--mixture", "N2", "--output", out}, "GAS=FRACTION"},
      {{"prepare", kExamples + "methylammonium.xyz", "--output", (dir / "none" / "p.json").string()},
       "the folder '" + (dir / "none").string() + "' does not exist"},
      // A PDB file given as PQR: its occupancy is no charge.
      {{"prepare", (dir / "no_elements.pdb").string(), "--format", "pqr", "--charge", "1", "--output", out},
       "the charge column reads like a PDB's occupancy"},
      {{"prepare", kExamples + "glycylglycine_conformers.pdb", "--output", out}, "holds 3 structures (conformers)"},
      {{"prepare", kExamples + "glycylglycine.pdb", kExamples + "glycylglycine.sdf", "--output", out},
       "several structure files give one study each: give --output-dir DIR"},
      {{"prepare", kExamples + "glycylglycine.sdf", "--energy-field", "Energy:kcal/mol", "--output", out},
       "--output-dir"},
  };
  for (const auto& c : cases) {
    const ProgramOutcome o = dir.run(c.args);
    EXPECT_EQ(o.exit_code, 2) << c.args[1];
    EXPECT_THAT(o.err, HasSubstr(c.message));
    // The rows share one scratch folder and no row may create `out`, so a file found here came
    // from this row or from an earlier one that already failed this check.
    EXPECT_FALSE(fs::exists(out)) << c.message;
    EXPECT_TRUE(o.out.empty());
  }
}

// The PDB file holds three conformers and the SDF file gives one, which makes the four studies
// expected in the list.
TEST(PrepareCommand, OutputDirHoldsOneStudyPerConformerAndTheEnsembleList) {
  const ScratchFolder dir("prepare_ensemble");
  const fs::path out = dir / "ensemble";
  const ProgramOutcome o = dir.run({"prepare", kExamples + "glycylglycine_conformers.pdb",
                                    kExamples + "glycylglycine.sdf", "--steps", "20", "--output-dir", out.string()});
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_THAT(o.err, HasSubstr("wrote " + (out / "ensemble.json").string() + " (4 conformers)"));
  const json list = json::parse(read_file(out / "ensemble.json"));
  ASSERT_EQ(list["conformers"].size(), 4u);
  for (const json& c : list["conformers"]) {
    // The `parameters` entry is resolved against the ensemble folder, so this also proves that the
    // study it names was written there.
    const json study = json::parse(read_file(out / c["parameters"].get<std::string>()));
    EXPECT_EQ(study.size(), 55u) << c["name"];  // the 53 inputs, the description and the rotation scheme
    // Neither --energies nor --energy-field was given, so the energy has to be null and not a
    // number such as 0 that would look like a real value.
    EXPECT_TRUE(c["energy_kJ_per_mol"].is_null());
  }
  // The list follows the order of the command line: the PDB conformers take indices 0 to 2, and
  // the SDF structure comes after them at 3.
  EXPECT_EQ(list["conformers"][3]["name"], "glycylglycine");
  EXPECT_EQ(list["conformers"][3]["title"], "glycylglycine cation");
  // Energies from the SDF records' data items.
  const fs::path sdf = dir / "sdf";
  ASSERT_EQ(dir.run({"prepare", kExamples + "glycylglycine_conformers.sdf", "--charge", "1", "--steps", "20",
                     "--energy-field", "Energy:kcal/mol", "--output-dir", sdf.string()})
                .exit_code,
            0);
  const json sdf_list = json::parse(read_file(sdf / "ensemble.json"));
  // One kcal is 4.184 kJ, so the third record's 24.8555 kcal/mol must be stored as about 103.995
  // kJ/mol.
  EXPECT_DOUBLE_EQ(sdf_list["conformers"][2]["energy_kJ_per_mol"].get<double>(), 24.8555 * 4.184);
  // A conformer that cannot be prepared leaves the folder without studies.
  const fs::path refused = dir / "refused";
  const ProgramOutcome bad = dir.run(
      {"prepare", kExamples + "glycylglycine_conformers.pdb", "--charge", "2", "--output-dir", refused.string()});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_THAT(bad.err, HasSubstr("sum to 1 but --charge says 2"));
  // is_empty throws if the path does not exist, so the check expects the folder itself to have
  // been made and to hold nothing.
  EXPECT_TRUE(fs::is_empty(refused));
}

// Follows the whole path: prepare the conformers, run each one, then combine the results. The
// `ensemble` command is called once before the runs, to see it refuse, and once after them.
TEST(PrepareCommand, AMultiModelFileRunsAsAnEnsembleWithItsTableAndWeightedMean) {
  const ScratchFolder dir("ensemble_table");
  const fs::path out = dir / "conformers";
  ASSERT_EQ(dir.run({"prepare", kExamples + "glycylglycine_conformers.pdb", "--model", "hard-sphere", "--copies", "2",
                     "--steps", "30", "--energies", kExamples + "glycylglycine_conformers_energies.txt", "--output-dir",
                     out.string()})
                .exit_code,
            0);
  // No conformer has been run yet, so the command must stop and name the first one that lacks a
  // result.
  const ProgramOutcome early = dir.run({"ensemble", (out / "ensemble.json").string()});
  EXPECT_EQ(early.exit_code, 2);
  EXPECT_THAT(early.err, HasSubstr("conformer glycylglycine_conformers-1: no result file"));
  // The `ensemble` command is given only the list, with no result paths. It has to find the
  // results by name, so each run writes to the study's name followed by .result.json in the same
  // folder.
  for (const char* k : {"1", "2", "3"}) {
    const std::string name = std::string("glycylglycine_conformers-") + k;
    const ProgramOutcome run = dir.run({"run", (out / (name + ".json")).string(), "--output",
                                        (out / (name + ".result.json")).string(), "--quiet", "--threads", "2"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  const ProgramOutcome table = dir.run({"ensemble", (out / "ensemble.json").string()});
  ASSERT_EQ(table.exit_code, 0) << table.err;
  EXPECT_EQ(table.out, read_file(out / "ensemble_table.csv"));
  EXPECT_THAT(table.out, HasSubstr("\"glycylglycine_conformers-3\",\"model 3\","));
  const json doc = json::parse(read_file(out / "ensemble_table.json"));
  ASSERT_EQ(doc["conformers"].size(), 3u);
  // Recomputes the weighted mean from the rows of the table, so the reported mean is checked
  // against the weights and cross sections printed beside it. As for the weights, RT is about
  // 2.494 kJ/mol at 300 K, so a conformer 1 kJ/mol higher weighs exp(-0.401), or about 0.67 times
  // as much.
  double weights = 0, mean = 0;
  for (const json& c : doc["conformers"]) {
    weights += c["weight"].get<double>();
    mean += c["weight"].get<double>() * c["cross_section"].get<double>();
    EXPECT_EQ(c["cross_section_from"], "encounters");
    EXPECT_EQ(c["copies"], 2.0);
  }
  EXPECT_NEAR(weights, 1, 1e-12);
  // The lowest energy weighs most: 1 kJ/mol apart at 300 K.
  EXPECT_GT(doc["conformers"][0]["weight"].get<double>(), doc["conformers"][1]["weight"].get<double>());
  EXPECT_NEAR(doc["boltzmann_mean"]["cross_section"].get<double>(), mean, 1e-9 * mean);
  EXPECT_GT(doc["boltzmann_mean"]["error"].get<double>(), 0);
}

// A user following docs/prepare.md by hand, for hydronium as hard spheres in
// helium: the prepared file holds the same inputs, and so gives the same results.
TEST(PrepareCommand, PreparedFileRunsLikeTheSameInputsWrittenByHand) {
  // The inputs are compared with exact equality further down. The arithmetic here therefore has to
  // agree with the program's to the last bit, and reordering a sum or changing a constant can make
  // the test fail.
  const ScratchFolder dir("prepare_hand");
  const ProgramOutcome prepared = dir.run({"prepare", kExamples + "hydronium.xyz", "--charge", "1", "--model",
                                           "hard-sphere", "--copies", "2", "--steps", "40", "--gas-count", "60",
                                           "--reduced-field", "10", "--output", (dir / "prepared.json").string()});
  ASSERT_EQ(prepared.exit_code, 0) << prepared.err;

  // By hand: O 15.999 u at the origin, three H 1.008 u at 0.976 A, 111.3 degrees apart.
  const double u = 1.66053906660e-27;
  const double masses[4] = {15.999, 1.008, 1.008, 1.008};
  double xyz[4][3] = {{0, 0, 0}};
  const double pi = 3.14159265358979323846;
  // For three bonds spaced evenly round an axis, the square of the cosine between a bond and the
  // axis is (2 cos(angle) + 1) / 3. At 111.3 degrees this is about 0.0912.
  const double c2 = (2 * std::cos(111.3 * pi / 180) + 1) / 3;
  for (int k = 0; k < 3; ++k) {
    // The hydrogens stand 120 degrees apart round the z axis, about 0.930 A from it and 0.295 A
    // below the oxygen.
    xyz[k + 1][0] = 0.976 * std::sqrt(1 - c2) * std::cos(2 * pi * k / 3);
    xyz[k + 1][1] = 0.976 * std::sqrt(1 - c2) * std::sin(2 * pi * k / 3);
    xyz[k + 1][2] = -0.976 * std::sqrt(c2);
  }
  const json file_atoms = json::parse(read_file(dir / "prepared.json"))["DATA_atomsr"];
  double total = 0, com[3] = {0, 0, 0};
  for (int i = 0; i < 4; ++i) total += masses[i];
  // The file's coordinates carry 8 decimals; the hand values read them back.
  for (int i = 0; i < 4; ++i) {
    // Rounding has to come before the centre of mass and the inertia, which must be built from the
    // same rounded coordinates as the file's.
    for (int c = 0; c < 3; ++c) xyz[i][c] = std::round(xyz[i][c] * 1e8) / 1e8;
  }
  for (int c = 0; c < 3; ++c) {
    double moment = 0;
    for (int i = 0; i < 4; ++i) moment += masses[i] * xyz[i][c];
    com[c] = moment / total;
  }
  double inertia[3][3] = {};
  json atoms = json::array();
  for (int i = 0; i < 4; ++i) {
    // Positions are taken from the centre of mass and turned from angstrom into metres, so that
    // the inertia comes out in kg m^2.
    const double r[3] = {(xyz[i][0] - com[0]) * 1e-10, (xyz[i][1] - com[1]) * 1e-10, (xyz[i][2] - com[2]) * 1e-10};
    const double r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    for (int a = 0; a < 3; ++a) {
      // The diagonal gets m (r^2 - r_a^2) and the other elements get -m r_a r_b, summed over the
      // atoms.
      for (int b = 0; b < 3; ++b) inertia[a][b] += masses[i] * u * ((a == b ? r2 : 0.0) - r[a] * r[b]);
    }
    // A row holds the position in angstrom, the radius in angstrom and the charge. The ion's
    // charge of 1 e is shared equally by the four atoms, hence 0.25.
    atoms.push_back({xyz[i][0] - com[0], xyz[i][1] - com[1], xyz[i][2] - com[2], i == 0 ? 1.52 : 1.10, 0.25});
  }
  // Textbook inverse: the transposed cofactors over the determinant.
  double cof[3][3], inverse[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices already give the cofactor its sign, so no factor of -1 is needed. For i =
      // 0, j = 1 the product is I[1][2] * I[2][0] - I[1][0] * I[2][2].
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      cof[i][j] = inertia[i1][j1] * inertia[i2][j2] - inertia[i1][j2] * inertia[i2][j1];
    }
  }
  const double det = inertia[0][0] * cof[0][0] + inertia[0][1] * cof[0][1] + inertia[0][2] * cof[0][2];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) inverse[i][j] = cof[j][i] / det;
  }
  // The farthest reach of any atom's sphere from the centre of mass, in angstrom; the contact
  // distance below is derived from it.
  double extent = 0;
  for (const json& a : atoms) {
    const double x = a[0], y = a[1], z = a[2], radius = a[3];
    extent = std::fmax(extent, std::sqrt(x * x + y * y + z * z) + radius);
  }
  const double mg = 4.002602 * u;
  // Number density of an ideal gas at 101325 Pa and 300 K, about 2.447e25 per m^3. The Boltzmann
  // constant is used in its rounded form, and a more precise value would shift both density and
  // E_0 away from the prepared file.
  const double n = 101325 / (1.38e-23 * 300);

  // The callback replaces the whole document with the hard-sphere example before changing it, so
  // inputs not set here, such as T, seed and timestep, keep that example's values.
  const std::string by_hand = dir.parameter_file("hand.json", [&](json& d) {
    std::ifstream in(kExamples + "hard_sphere.json");
    d = json::parse(in);
    d["m_w"] = total * u;
    d["DATA_atomsr"] = atoms;
    d["I_m"] = {{inertia[0][0], inertia[0][1], inertia[0][2]},
                {inertia[1][0], inertia[1][1], inertia[1][2]},
                {inertia[2][0], inertia[2][1], inertia[2][2]}};
    d["I_minvc"] = {{inverse[0][0], inverse[0][1], inverse[0][2]},
                    {inverse[1][0], inverse[1][1], inverse[1][2]},
                    {inverse[2][0], inverse[2][1], inverse[2][2]}};
    d["charge_value"] = {{0.25}, {0.25}, {0.25}, {0.25}};
    // These two factors are not among the inputs compared below.
    d["firstfactor"] = {{0}};
    d["secondfactor"] = {{0}};
    d["mg"] = mg;
    // Both lists need one entry per gas molecule, 60 to match --gas-count.
    d["m"] = {std::vector<double>(60, mg)};
    d["few"] = {std::vector<double>(60, 1.0)};
    d["dia"] = 2.6e-10;
    d["density"] = n * mg;
    // 10 Td at 1e-21 V m^2 each, times the number density, gives about 2.447e5 V/m. The charge is
    // 1, so no further scaling enters.
    d["E_0"] = 10 * 1e-21 * n;
    // The reach of the ion plus half the gas diameter of 2.6 A, rounded up to the next 0.1 A. Here
    // a hydrogen reaches about 2.063 A, so 3.363 becomes 3.4.
    d["practdist"] = std::ceil(10 * (extent + 1.3)) / 10;
    d["threadc"] = 2;
    d["ttotal"] = 40;
    // One row per copy, so these two lists have to grow together with threadc.
    d["Particlevpar"] = {{0, 0, 0}, {0, 0, 0}};
    d["collisionguest"] = {{0}, {0}};
  });
  // Every input that the hard-sphere model reads is the same number.
  const json mine = json::parse(read_file(dir / "prepared.json")), theirs = json::parse(read_file(by_hand));
  // Names that were not set by hand are compared too, which ties the defaults of `prepare` to the
  // values in the hard-sphere example.
  for (const char* name :
       {"m_w",  "DATA_atomsr",    "I_m",     "I_minvc",   "charge_value", "mg",       "m",      "few",
        "dia",  "density",        "E_0",     "practdist", "threadc",      "ttotal",   "T",      "caller",
        "EHSS", "center_of_mass", "enhance", "seed",      "timestep",     "velguess", "enldom", "mixture"}) {
    EXPECT_EQ(mine[name], theirs[name]) << name;
  }
  const ProgramOutcome a = dir.run({"run", (dir / "prepared.json").string(), "--output", (dir / "a.json").string()});
  // The prepared file runs the conserving scheme it records; the hand-made
  // one, which records none, is told to.
  const ProgramOutcome b = dir.run({"run", by_hand, "--rotation", "conserving", "--output", (dir / "b.json").string()});
  ASSERT_EQ(a.exit_code, 0) << a.err;
  ASSERT_EQ(b.exit_code, 0) << b.err;
  // Only the results are compared; the rest of the two files is left out of the check.
  const json ra = json::parse(read_file(dir / "a.json"))["results"];
  const json rb = json::parse(read_file(dir / "b.json"))["results"];
  EXPECT_EQ(ra, rb);
  // Without collisions two runs could agree while testing little, so the first copy must have had
  // at least one.
  EXPECT_GT(ra["collisionguest"]["data"][0].get<double>(), 0);
}

// The summary divides E_0 by |z| again: a run prepared for an ion of charge z
// reports the field that was asked for.
TEST(PrepareCommand, RunOfAMultiplyChargedIonReportsTheFieldAskedFor) {
  const ScratchFolder dir("prepare_charge_state");
  // The options of a row have to start with --charge and its value, because options[1] is read
  // back below as the charge.
  struct Case {
    std::vector<std::string> options;
    const char* figure;
    double expected;
  } cases[] = {
      {{"--charge", "2", "--reduced-field", "10"}, "reduced_field", 10},
      {{"--charge", "-3", "--reduced-field", "4"}, "reduced_field", 4},
      {{"--charge", "2", "--field", "1e5"}, "field", 1e5},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"prepare",     kExamples + "hydronium.xyz",
                                     "--model",     "hard-sphere",
                                     "--copies",    "1",
                                     "--steps",     "20",
                                     "--gas-count", "60",
                                     "--output",    (dir / "p.json").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramOutcome prepared = dir.run(args);
    ASSERT_EQ(prepared.exit_code, 0) << prepared.err;
    const ProgramOutcome run =
        dir.run({"run", (dir / "p.json").string(), "--quiet", "--output", (dir / "r.json").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json summary = json::parse(read_file(dir / "r.json"))["summary"];
    // The tolerance is relative, leaving room for rounding when the field is scaled by the charge
    // and divided by it again.
    EXPECT_NEAR(summary[c.figure].get<double>(), c.expected, 1e-12 * c.expected) << c.options[1];
    // Only the size of the charge is compared, so the row with -3 accepts either sign.
    EXPECT_EQ(std::fabs(summary["charge"].get<double>()), std::fabs(std::stod(c.options[1])));
  }
}

// A field of 0: the study runs, and its summary's mobility is the Einstein
// relation's from the diffusion coefficient (a number, not the drift's
// infinity).
TEST(PrepareCommand, AZeroFieldStudyRunsAndGivesTheMobilityFromTheDiffusion) {
  const ScratchFolder dir("prepare_zero_field");
  // Both ways of giving the field must accept 0 and store exactly 0 in E_0.
  for (const char* option : {"--field", "--reduced-field"}) {
    SCOPED_TRACE(option);
    const ProgramOutcome prepared =
        dir.run({"prepare", kExamples + "hydronium.xyz", "--charge", "1", "--model", "hard-sphere", "--copies", "2",
                 "--steps", "40", "--gas-count", "60", option, "0", "--output", (dir / "p.json").string()});
    ASSERT_EQ(prepared.exit_code, 0) << prepared.err;
    EXPECT_EQ(json::parse(read_file(dir / "p.json"))["E_0"].get<double>(), 0);
    const ProgramOutcome run =
        dir.run({"run", (dir / "p.json").string(), "--quiet", "--output", (dir / "r.json").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json summary = json::parse(read_file(dir / "r.json"))["summary"];
    EXPECT_GT(summary["diffusion_coefficient"].get<double>(), 0);
    EXPECT_GT(summary["mobility"].get<double>(), 0);
    EXPECT_GT(summary["cross_section"].get<double>(), 0);
    EXPECT_EQ(summary["field_heating"].get<double>(), 0);
  }
  // Zero is the lowest field allowed, so a negative one must be refused, with the limit and the
  // given value in the message.
  const ProgramOutcome negative = dir.run({"prepare", kExamples + "hydronium.xyz", "--charge", "1", "--field", "-1"});
  EXPECT_EQ(negative.exit_code, 2);
  EXPECT_THAT(negative.err, HasSubstr("option --field must be a finite number of V/m, 0 or more (it is -1)"));
}

TEST(RunChecks, ImpossibleInputsAreRefusedBeforeTheRun) {
  // JSON has no literal for a number that is not finite, so the rows below give those values as
  // the strings "NaN" and "Inf". In the last row the message must name the first bad element,
  // counted from 1.
  const ScratchFolder dir("run_checks");
  const struct {
    const char* input;
    json value;
    const char* message;
  } cases[] = {
      {"m_w", 0, "input 'm_w' (the ion mass, kg) must be positive and finite; it is 0"},
      {"mg", -1e-26, "input 'mg' (the gas molecule mass, kg)"},
      {"T", "NaN", "input 'T' (the gas temperature, K)"},
      {"density", "Inf", "input 'density' (the gas mass density, kg/m^3)"},
      {"timestep", 0, "input 'timestep' (the flight step, s)"},
      {"m", json::array({std::vector<double>(200, 0.0)}), "input 'm(1)'"},
  };
  for (const auto& c : cases) {
    const std::string params = dir.parameter_file("bad.json", [&](json& d) { d[c.input] = c.value; });
    const ProgramOutcome o = dir.run({"run", params, "--output", (dir / "r.json").string()});
    EXPECT_EQ(o.exit_code, 2) << c.input;
    EXPECT_THAT(o.err, HasSubstr(c.message));
    // The dipole line on stdout serves as the sign that a run has begun; the warning test below
    // looks for the same line to show that its runs did start.
    EXPECT_THAT(o.out, Not(HasSubstr("Dipole moment"))) << "the run started";
    EXPECT_FALSE(fs::exists(dir / "r.json"));
  }
  // An output folder that does not exist must be noticed before the run prints anything, so that
  // no computing time is spent on results that cannot be stored.
  const ProgramOutcome folder =
      dir.run({"run", kExamples + "default.json", "--output", (dir / "gone" / "r.json").string()});
  EXPECT_EQ(folder.exit_code, 2);
  EXPECT_THAT(folder.err, HasSubstr("cannot write the result file"));
  EXPECT_THAT(folder.err, HasSubstr("does not exist"));
  EXPECT_TRUE(folder.out.empty());
}

TEST(RunChecks, ProbableMistakesWarnOnceEachAndRun) {
  const ScratchFolder dir("run_warnings");
  // The first row changes nothing and expects no warning, which shows that the warnings in the
  // other rows come from their changes.
  const struct {
    std::function<void(json&)> change;
    const char* warning;
  } cases[] = {
      {[](json&) {}, nullptr},
      {[](json& d) { d["I_minvc"][0][0] = 2.5e45; }, "I_minvc is not the inverse of I_m"},
      {[](json& d) {
         d["center_of_mass"] = {{0, 0.02, 0}};
       },
       "center_of_mass is 0.02 A from the origin"},
      {[](json& d) { d["m"] = {std::vector<double>(299, 6.646477404e-27)}; }, "few has 300 elements but m has 299"},
  };
  for (const auto& c : cases) {
    const std::string params = dir.parameter_file("w.json", [&](json& d) {
      std::ifstream in(kExamples + "hard_sphere.json");
      // The example has to be loaded first, since this assignment discards whatever the document
      // held, including any change made earlier.
      d = json::parse(in);
      d["ttotal"] = 2;
      c.change(d);
    });
    const ProgramOutcome o = dir.run({"run", params, "--summary", "none"});
    EXPECT_EQ(o.exit_code, 0) << o.err;
    const std::vector<std::string> warnings = warning_lines(o.err);
    if (c.warning == nullptr) {
      EXPECT_TRUE(warnings.empty()) << o.err;
    } else {
      // The count must be exactly one, which catches a repeated warning as well as a missing one.
      // It is an ASSERT because the next line reads the first element.
      ASSERT_EQ(warnings.size(), 1u) << o.err;
      EXPECT_THAT(warnings[0], HasSubstr(c.warning));
    }
    EXPECT_THAT(o.out, HasSubstr("Dipole moment"));
  }
}

}  // namespace
