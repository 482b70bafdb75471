// Result files of the program: the MAT-file read back by Octave against the
// JSON results, the choice of format by extension, and the plot command.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/program_runner.hpp"

namespace quorvant::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

double number_of(const json& value) {
  if (value.is_string()) return std::strtod(value.get<std::string>().c_str(), nullptr);  // "NaN", "Inf"
  return value.get<double>();
}

// Extents as Octave reports them: trailing singleton extents beyond the
// second are dropped.
std::vector<long> octave_extents(const json& size) {
  std::vector<long> dims;
  for (const json& d : size) dims.push_back(d.get<long>());
  while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
  return dims;
}

// One short run of 3 copies (of the 4 rows of Particlevpar), written once as
// JSON and once as a MAT-file.
class ResultFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new ScratchFolder("result_files");
    const std::string params = folder->parameter_file("params.json", [](json& d) {
      d["ttotal"] = 60;
      d["threadc"] = 3;
    });
    json_run = folder->run({"run", params, "--quiet", "--output", (*folder / "r.json").string()});
    mat_run = folder->run({"run", params, "--quiet", "--summary", "json", "--output", (*folder / "r.mat").string()});
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  static ScratchFolder* folder;
  static ProgramOutcome json_run, mat_run;
};
ScratchFolder* ResultFiles::folder = nullptr;
ProgramOutcome ResultFiles::json_run;
ProgramOutcome ResultFiles::mat_run;

TEST_F(ResultFiles, OctaveLoadsTheMatFileWithTheJsonResultsAndTheSummary) {
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  ASSERT_EQ(mat_run.exit_code, 0) << mat_run.err;
  const json file = json::parse(read_file(*folder / "r.json"));
  json results = file["results"];
  // The encounter record beside the results is a variable of the MAT-file too.
  ASSERT_TRUE(file.contains("encounter_track"));
  results["encounter_track"] = file["encounter_track"];
  const json summary = json::parse(mat_run.out);  // --quiet leaves only the JSON summary on stdout

  // Octave prints every variable as "name rows cols ..." and its values.
  const std::string script =
      "s = load('r.mat'); names = fieldnames(s);"
      "for i = 1:numel(names), v = s.(names{i});"
      " if isstruct(v), f = fieldnames(v); for j = 1:numel(f), x = v.(f{j});"
      "  if ischar(x), printf('summary_text.%s %s\\n', f{j}, x);"
      "  elseif iscell(x), printf('summary_list.%s %d\\n', f{j}, numel(x));"
      "   for c = 1:numel(x), printf('summary_text.%s %s\\n', f{j}, x{c}); end;"
      "  elseif islogical(x), printf('summary_truth.%s %d\\n', f{j}, x);"
      "  else, printf('summary.%s %.17g\\n', f{j}, x); end; end;"
      " else, printf('%s', names{i}); printf(' %d', size(v)); printf('\\n'); printf('%.17g\\n', v(:)); end; end";
  const std::string command = "cd '" + folder->path().string() + "' && octave-cli --no-gui --norc --eval \"" + script +
                              "\" > octave.txt 2> octave_err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << read_file(*folder / "octave_err.txt");

  std::istringstream octave(read_file(*folder / "octave.txt"));
  std::map<std::string, std::pair<std::vector<long>, std::vector<double>>> loaded;
  std::map<std::string, double> loaded_summary;
  // The summary's words: its texts (a list's in order), list lengths and truth values.
  std::map<std::string, std::vector<std::string>> loaded_texts;
  std::map<std::string, long> loaded_lists, loaded_truths;
  std::string line, current;
  while (std::getline(octave, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    const std::string rest = line.size() > first.size() ? line.substr(first.size() + 1) : "";
    if (first.rfind("summary_text.", 0) == 0) {
      loaded_texts[first.substr(13)].push_back(rest);
    } else if (first.rfind("summary_list.", 0) == 0) {
      loaded_lists[first.substr(13)] = std::stol(rest);
    } else if (first.rfind("summary_truth.", 0) == 0) {
      loaded_truths[first.substr(14)] = std::stol(rest);
    } else if (first.rfind("summary.", 0) == 0) {
      std::string value;
      words >> value;
      loaded_summary[first.substr(8)] = std::strtod(value.c_str(), nullptr);
    } else if (std::isalpha(static_cast<unsigned char>(first[0])) && first != "NaN" && first != "Inf") {
      current = first;
      for (long d; words >> d;) loaded[current].first.push_back(d);
    } else {
      loaded[current].second.push_back(std::strtod(first.c_str(), nullptr));
    }
  }

  // The 7 results, the encounter record and the markers of a complete run.
  ASSERT_EQ(loaded.size(), 10u);
  EXPECT_EQ(loaded["complete"].second, (std::vector<double>{1}));
  EXPECT_EQ(loaded["finished_copies"].second, (std::vector<double>{1, 2, 3}));
  for (const auto& [name, entry] : results.items()) {
    SCOPED_TRACE(name);
    ASSERT_EQ(loaded.count(name), 1u);
    EXPECT_EQ(loaded[name].first, octave_extents(entry["size"]));
    const std::vector<double>& values = loaded[name].second;
    ASSERT_EQ(values.size(), entry["data"].size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double expected = number_of(entry["data"][i]);
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(values[i])) << i;
      } else {
        EXPECT_EQ(values[i], expected) << i;  // bit for bit: both carry 17 digits
      }
    }
  }
  // The row that no copy wrote keeps its input value.
  EXPECT_EQ(loaded["Particlevpar"].second[3], number_of(results["Particlevpar"]["data"][3]));

  // The summary struct holds the printed JSON summary's figures and words.
  ASSERT_FALSE(loaded_summary.empty());
  for (const auto& [name, value] : summary.items()) {
    SCOPED_TRACE(name);
    if (value.is_string()) {
      EXPECT_EQ(loaded_texts[name], (std::vector<std::string>{value.get<std::string>()}));
      continue;
    }
    if (value.is_array()) {
      ASSERT_EQ(loaded_lists.count(name), 1u);
      EXPECT_EQ(loaded_lists[name], static_cast<long>(value.size()));
      EXPECT_EQ(loaded_texts[name], value.get<std::vector<std::string>>());
      continue;
    }
    if (value.is_boolean()) {
      ASSERT_EQ(loaded_truths.count(name), 1u);
      EXPECT_EQ(loaded_truths[name], value.get<bool>() ? 1 : 0);
      continue;
    }
    if (!value.is_number()) continue;
    ASSERT_EQ(loaded_summary.count(name), 1u);
    EXPECT_EQ(loaded_summary[name], value.get<double>());
  }
  const json& vx = results["Particlevpar"]["data"];
  EXPECT_NEAR(loaded_summary["module_drift_velocity"], (number_of(vx[0]) + number_of(vx[1]) + number_of(vx[2])) / 3,
              1e-12 * std::fabs(loaded_summary["module_drift_velocity"]));
  EXPECT_EQ(loaded_summary["copies"], 3);
}

TEST_F(ResultFiles, TheJsonResultFileHoldsTheSummaryThatSummaryJsonPrints) {
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  ASSERT_EQ(mat_run.exit_code, 0) << mat_run.err;
  const json file = json::parse(read_file(*folder / "r.json"));
  ASSERT_TRUE(file.contains("summary"));
  const json printed = json::parse(mat_run.out);  // the same inputs, --summary json
  EXPECT_EQ(file["summary"], printed);
  EXPECT_EQ(file["summary"]["copies"], 3);
  EXPECT_TRUE(file["summary"]["cross_section_error"].is_number());
}

TEST_F(ResultFiles, AnUnknownExtensionIsRefusedBeforeTheRun) {
  for (const char* name : {"r.txt", "r", "r.json.bak", "r.m"}) {
    SCOPED_TRACE(name);
    const fs::path out = *folder / name;
    const ProgramOutcome o = folder->run({"run", "--output", out.string()});
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_THAT(o.err, HasSubstr(name));
    EXPECT_THAT(o.err, HasSubstr(".json or .mat"));
    EXPECT_EQ(o.out, "");  // not even the dipole lines: nothing ran
    EXPECT_FALSE(fs::exists(out));
  }
}

bool is_png(const fs::path& path) {
  const std::string bytes = read_file(path);
  return bytes.size() > 1000 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

TEST_F(ResultFiles, PlotDrawsAPngFromEitherFormat) {
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  ASSERT_EQ(mat_run.exit_code, 0) << mat_run.err;
  for (const char* results : {"r.json", "r.mat"}) {
    SCOPED_TRACE(results);
    const fs::path figure = *folder / (std::string(results) + ".png");
    const ProgramOutcome o = folder->run({"plot", (*folder / results).string(), "--output", figure.string()});
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_TRUE(is_png(figure));
  }
}

TEST_F(ResultFiles, PlotLabelsCarryTheSummaryOfEitherFormat) {
  ASSERT_EQ(mat_run.exit_code, 0) << mat_run.err;
  const json summary = json::parse(mat_run.out);
  char expected[120];
  std::snprintf(expected, sizeof expected, "'cross section = %.4g +/- %.2g A^2'",
                summary["cross_section"].get<double>(), summary["cross_section_error"].get<double>());
  for (const char* results : {"r.json", "r.mat"}) {
    SCOPED_TRACE(results);
    // "cat" in place of gnuplot prints the script it is given.
    const ProgramOutcome o = folder->run(
        {"plot", (*folder / results).string(), "--output", (*folder / "s.png").string(), "--gnuplot", "cat"});
    EXPECT_EQ(o.exit_code, 0) << o.err;
    EXPECT_THAT(o.out, HasSubstr(expected));
    EXPECT_THAT(o.out, HasSubstr("3 of 3 copies drawn"));
  }
}

TEST_F(ResultFiles, PlotRefusesFigureNamesItCannotHandSafelyToGnuplot) {
  for (const char* name : {"it's.png", "a\"b.png", "back\\slash.png", "new\nline.png", "figure.svg"}) {
    SCOPED_TRACE(name);
    const fs::path figure = *folder / name;
    const ProgramOutcome o = folder->run({"plot", (*folder / "r.json").string(), "--output", figure.string()});
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_THAT(o.err, HasSubstr("quorvant: "));
    EXPECT_FALSE(fs::exists(figure));
  }
  const ProgramOutcome not_results =
      folder->run({"plot", (*folder / "params.json").string(), "--output", (*folder / "p.png").string()});
  EXPECT_EQ(not_results.exit_code, 2);
  EXPECT_THAT(not_results.err, HasSubstr("params.json"));
}

// A file without every step's history has no running drift to draw: the run
// options it was written with are named, and no figure is written.
TEST_F(ResultFiles, PlotRefusesFilesWithoutEveryStepAndSaysWhy) {
  const std::string params = (*folder / "params.json").string();
  struct Case {
    const char* results;
    std::vector<std::string> run_options;
    std::vector<const char*> said;
  };
  const Case cases[] = {
      {"none.json", {"--no-tracks"}, {"none.json holds no step histories", "--no-tracks", "cannot be plotted"}},
      {"none.mat", {"--no-tracks"}, {"none.mat holds no step histories", "--no-tracks", "cannot be plotted"}},
      {"every7.json",
       {"--tracks-every", "7"},
       {"every7.json keeps only every 7-th step", "--tracks-every 7", "cannot be plotted"}},
      {"every7.mat",
       {"--tracks-every", "7"},
       {"every7.mat keeps only every 7-th step", "--tracks-every 7", "cannot be plotted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.results);
    const std::string results = (*folder / c.results).string();
    std::vector<std::string> run = {"run", params, "--quiet", "--output", results};
    run.insert(run.end(), c.run_options.begin(), c.run_options.end());
    ASSERT_EQ(folder->run(run).exit_code, 0);
    const fs::path figure = *folder / (std::string(c.results) + ".png");
    const ProgramOutcome o = folder->run({"plot", results, "--output", figure.string(), "--gnuplot", "cat"});
    EXPECT_EQ(o.exit_code, 2);
    for (const char* text : c.said) EXPECT_THAT(o.err, HasSubstr(text));
    EXPECT_THAT(o.err, ::testing::Not(HasSubstr("is missing")));
    EXPECT_EQ(o.out, "");  // gnuplot ("cat") was never started
    EXPECT_FALSE(fs::exists(figure));
  }

  // A track_every that names no whole number of steps is refused, naming the file.
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  for (const char* every : {"2.5", "-1", "\"seven\""}) {
    SCOPED_TRACE(every);
    json edited = json::parse(read_file(*folder / "r.json"));
    edited["track_every"] = json::parse(every);
    const fs::path results = *folder / "edited.json";
    {
      std::ofstream out(results);
      out << edited.dump();
    }
    const ProgramOutcome o =
        folder->run({"plot", results.string(), "--output", (*folder / "e.png").string(), "--gnuplot", "cat"});
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_THAT(o.err, HasSubstr("edited.json: track_every is not a whole number of steps"));
    EXPECT_EQ(o.out, "");
  }
}

// An output path that is a folder is refused before any work, naming it: the
// run's results would otherwise be lost when they could not be put there.
TEST_F(ResultFiles, AnOutputThatIsAFolderIsRefusedBeforeTheWork) {
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  const std::string params = (*folder / "params.json").string(), results = (*folder / "r.json").string();
  struct Case {
    const char* output;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"taken.json", {"run", params}},
      {"taken.mat", {"run", params, "--quiet"}},
      {"taken_merge.json", {"merge", results}},
      {"taken.png", {"plot", results}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const fs::path output = *folder / c.output;
    fs::create_directories(output);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--output", output.string()});
    const ProgramOutcome o = folder->run(arguments);
    EXPECT_EQ(o.exit_code, 2) << o.err;
    EXPECT_THAT(o.err, HasSubstr(std::string("'").append(output.string()).append("': it is a folder")));
    EXPECT_EQ(o.out, "");  // not even the dipole lines: nothing ran
    EXPECT_TRUE(fs::is_directory(output));
    EXPECT_TRUE(fs::is_empty(output));
  }
}

// A stand-in gnuplot that writes `content` to the file the script names and
// exits with `status`.
// A stand-in for gnuplot that writes content (a printf format: octal escapes
// allowed) to the script's output and exits with status.
std::string fake_gnuplot(const fs::path& where, const std::string& content, int status) {
  std::ofstream(where) << "#!/bin/sh\n"
                          "out=$(sed -n \"s/^set output '\\(.*\\)'$/\\1/p\" | head -n 1)\n"
                          "printf '"
                       << content
                       << "' > \"$out\"\n"
                          "exit "
                       << status << "\n";
  fs::permissions(where, fs::perms::owner_all);
  return where.string();
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// gnuplot draws under another name: a gnuplot that fails midway leaves the
// old figure whole and no temporary behind; one that succeeds replaces it.
TEST_F(ResultFiles, PlotReplacesAFigureOnlyWhenGnuplotSucceeds) {
  ASSERT_EQ(json_run.exit_code, 0) << json_run.err;
  const fs::path figures = *folder / "figures";
  fs::create_directories(figures);
  const fs::path figure = figures / "f.png";
  std::ofstream(figure) << "old figure";
  const std::string failing = fake_gnuplot(*folder / "failing_gnuplot", "garbage", 3);
  const ProgramOutcome failed =
      folder->run({"plot", (*folder / "r.json").string(), "--output", figure.string(), "--gnuplot", failing});
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_THAT(failed.err, HasSubstr("failing_gnuplot failed (exit status 3); no figure was drawn"));
  EXPECT_EQ(read_file(figure), "old figure");
  EXPECT_EQ(names_in(figures), std::vector<std::string>{"f.png"});

  // A whole PNG file: its signature, then (here) text, then the end chunk.
  const std::string working =
      fake_gnuplot(*folder / "working_gnuplot", "\\211PNG\\r\\n\\032\\nnew figure\\0\\0\\0\\0IEND\\256B`\\202", 0);
  const ProgramOutcome drawn =
      folder->run({"plot", (*folder / "r.json").string(), "--output", figure.string(), "--gnuplot", working});
  EXPECT_EQ(drawn.exit_code, 0) << drawn.err;
  EXPECT_EQ(read_file(figure), std::string("\x89PNG\r\n\x1a\nnew figure\0\0\0\0IEND\xae\x42\x60\x82", 30));
  EXPECT_EQ(names_in(figures), std::vector<std::string>{"f.png"});
}

}  // namespace
}  // namespace quorvant::testing
