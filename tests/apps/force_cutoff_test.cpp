// The force cut-off on the command line, on a 200-atom C/H cluster: the
// sampled cross section and a short box run agree with the exact field's
// within their combined errors, the records say which field ran, and the
// cut-offs and studies it does not take are refused.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/program_runner.hpp"

namespace quorvant::testing {
namespace {

using ::testing::HasSubstr;

// The sites of a 1.5 A lattice nearest its centre, every third atom carbon.
std::string write_cluster(const ScratchFolder& folder, int n) {
  // The cube gets at least twice as many sites as atoms, because a ball that just fits inside a
  // cube fills about 52% of it; with fewer sites the cluster would take on the cube's corners. For
  // 200 atoms, 7^3 = 343 is short of 400, so side becomes 8.
  int side = 1;
  while (side * side * side < 2 * n) ++side;
  std::vector<std::array<double, 3>> sites;
  // Subtracting (side - 1) / 2 puts the centre at the origin: for side 8 the coordinates run from
  // -3.5 to 3.5, still in lattice units.
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j)
      for (int k = 0; k < side; ++k)
        sites.push_back({i - (side - 1) / 2.0, j - (side - 1) / 2.0, k - (side - 1) / 2.0});
  // Many sites lie at equal distances from the centre. The stable sort keeps those in the order of
  // the loops above, so the choice of the outermost atoms does not depend on the library's sort.
  std::stable_sort(sites.begin(), sites.end(), [](const auto& a, const auto& b) {
    return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] < b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
  });
  const std::string path = (folder / "cluster.xyz").string();
  std::ofstream out(path);
  out << n << "\nC/H cluster\n";
  // Sites are in order of distance here, so carbon is spread from the centre to the surface: 67 of
  // 200 atoms. The factor 1.5 turns lattice units into angstroms.
  for (int a = 0; a < n; ++a)
    out << (a % 3 == 0 ? "C " : "H ") << 1.5 * sites[a][0] << ' ' << 1.5 * sites[a][1] << ' ' << 1.5 * sites[a][2]
        << '\n';
  return path;
}

// Builds a study of the 200-atom cluster with charge 1 and returns its path; the extra arguments
// go last on the command line. The cluster file is closed when write_cluster returns, before the
// program reads it.
std::string prepare(const ScratchFolder& folder, const std::vector<std::string>& more) {
  const std::string study = (folder / "study.json").string();
  std::vector<std::string> arguments{"prepare", write_cluster(folder, 200), "--charge", "1", "--output", study};
  arguments.insert(arguments.end(), more.begin(), more.end());
  const ProgramOutcome prepared = folder.run(arguments);
  // A fatal assertion cannot be used in a function that returns a value, so a failure is recorded
  // here and the path is returned regardless.
  EXPECT_EQ(prepared.exit_code, 0) << prepared.err;
  return study;
}

// Passes when the difference is within three combined standard errors: errors of 3 and 4 combine
// to 5 and allow a difference of 15. Both errors must be positive, so a result without an error
// estimate cannot pass.
void expect_agree(double a, double a_error, double b, double b_error, const std::string& what) {
  EXPECT_GT(a_error, 0) << what;
  EXPECT_GT(b_error, 0) << what;
  EXPECT_LE(std::abs(a - b), 3 * std::sqrt(a_error * a_error + b_error * b_error))
      << what << ": " << a << " +/- " << a_error << " against " << b << " +/- " << b_error;
}

TEST(ForceCutoffCommand, SampledCrossSectionAgreesWithTheExactField) {
  ScratchFolder folder("force_cutoff_sample");
  const std::string study = prepare(folder, {});
  nlohmann::json results[2];
  // Index 0 is the exact field and index 1 the 12 angstrom cut-off, in the results as well.
  const char* cutoffs[] = {"0", "12"};
  for (int i = 0; i < 2; ++i) {
    const ProgramOutcome run = folder.run({"sample", study, "--precision", "4%", "--seed", "3", "--summary", "json",
                                           "-q", "--threads", "2", "--force-cutoff", cutoffs[i]});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    results[i] = nlohmann::json::parse(run.out);
  }
  // A run with the exact field leaves the key out instead of writing 0.
  EXPECT_FALSE(results[0].contains("force_cutoff_A"));
  EXPECT_EQ(results[1]["force_cutoff_A"], 12.0);
  expect_agree(results[0]["cross_section_A2"], results[0]["standard_error_A2"], results[1]["cross_section_A2"],
               results[1]["standard_error_A2"], "sampled cross section");
}

TEST(ForceCutoffCommand, BoxRunAgreesWithTheExactFieldAndRecordsTheCutoff) {
  ScratchFolder folder("force_cutoff_run");
  const std::string study = prepare(folder, {"--copies", "2", "--steps", "8"});
  nlohmann::json summaries[2], files[2];
  const char* cutoffs[] = {"0", "12"};
  for (int i = 0; i < 2; ++i) {
    // One output file per run, since both are read and compared below.
    const std::string out = (folder / ("run" + std::to_string(i) + ".json")).string();
    const ProgramOutcome run = folder.run(
        {"run", study, "--summary", "json", "--quiet", "--threads", "2", "--force-cutoff", cutoffs[i], "-o", out});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    summaries[i] = nlohmann::json::parse(run.out);
    files[i] = nlohmann::json::parse(read_file(out));
  }
  EXPECT_FALSE(files[0].contains("force_cutoff"));
  // The result file holds the cut-off in metres, unlike the option and the sample summary, which
  // use angstroms.
  EXPECT_DOUBLE_EQ(files[1]["force_cutoff"].get<double>(), 12e-10);
  expect_agree(summaries[0]["encounter_cross_section"], summaries[0]["encounter_cross_section_error"],
               summaries[1]["encounter_cross_section"], summaries[1]["encounter_cross_section_error"],
               "encounter cross section");

  // Parts of one run must have run with the same field.
  const std::string a = (folder / "a.json").string(), b = (folder / "b.json").string();
  // The two parts hold different copies of the same study, so the field is what sets them apart.
  // Looking for the option's name in the message shows that merge refused them for that reason.
  ASSERT_EQ(folder.run({"run", study, "--copies", "1", "--quiet", "--force-cutoff", "12", "-o", a}).exit_code, 0);
  ASSERT_EQ(folder.run({"run", study, "--copies", "2", "--quiet", "-o", b}).exit_code, 0);
  const ProgramOutcome merged = folder.run({"merge", a, b, "-o", (folder / "m.json").string()});
  EXPECT_NE(merged.exit_code, 0);
  EXPECT_THAT(merged.err, HasSubstr("--force-cutoff"));
}

TEST(ForceCutoffCommand, RefusesCutoffsAndStudiesItCannotTake) {
  ScratchFolder folder("force_cutoff_refusals");
  const std::string examples = std::string(QUORVANT_SOURCE_DIR) + "/examples/";
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // The first two cases give a valid cut-off to studies that cannot use one; the other three give
  // a negative or infinite cut-off to a study that is not itself the reason for refusal, so there
  // the message must name the option.
  const Case cases[] = {
      {{"run", examples + "hard_sphere.json", "--quiet", "--force-cutoff", "10"}, "force cut-off"},
      {{"run", examples + "default.json", "--quiet", "--force-cutoff", "10"}, "force cut-off"},
      {{"run", examples + "trajectory.json", "--quiet", "--force-cutoff", "-3"}, "--force-cutoff"},
      {{"sample", examples + "trajectory.json", "--force-cutoff", "-3"}, "--force-cutoff"},
      {{"sample", examples + "trajectory.json", "--force-cutoff", "inf"}, "--force-cutoff"},
  };
  for (const Case& c : cases) {
    const ProgramOutcome outcome = folder.run(c.arguments);
    // Index 3 relies on every case having at least four arguments.
    EXPECT_EQ(outcome.exit_code, 2) << c.arguments[3] << ": " << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr(c.message)) << c.arguments[1];
  }
}

}  // namespace
}  // namespace quorvant::testing
