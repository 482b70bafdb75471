// Runs to precision: copies in batches until the cross section's relative
// error reaches the target, each copy the same as in a plain run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/program_runner.hpp"

namespace quorvant::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// The console lines of the copies, sorted (copies on different threads print
// in no fixed order).
std::vector<std::string> sorted_lines(const json& console) {
  std::vector<std::string> lines = console.get<std::vector<std::string>>();
  std::sort(lines.begin(), lines.end());
  return lines;
}

class Precision : public ::testing::Test {
 protected:
  Precision() : folder_("precision") {}
  // The default example, short, without the copy count and results 1 and 2.
  std::string sized_by_the_run() {
    return folder_.parameter_file("sized.json", [](json& d) {
      d["ttotal"] = 200;
      d.erase("threadc");
      d.erase("Particlevpar");
      d.erase("collisionguest");
    });
  }
  // The same inputs as a plain run of K copies.
  std::string plain(std::int64_t K) {
    return folder_.parameter_file("plain" + std::to_string(K) + ".json", [K](json& d) {
      d["ttotal"] = 200;
      d["threadc"] = K;
      d["Particlevpar"] = json::array();
      d["collisionguest"] = json::array();
      for (std::int64_t k = 0; k < K; ++k) {
        d["Particlevpar"].push_back({0, 0, 0});
        d["collisionguest"].push_back({0});
      }
    });
  }
  json run_to_file(const std::vector<std::string>& arguments, const std::string& name) {
    std::vector<std::string> all = arguments;
    for (const char* a : {"--quiet", "--output"}) all.push_back(a);
    all.push_back((folder_ / name).string());
    const ProgramOutcome o = folder_.run(all);
    EXPECT_EQ(o.exit_code, 0) << o.err;
    return json::parse(read_file(folder_ / name));
  }
  ScratchFolder folder_;
};

TEST_F(Precision, StopsAtTheFirstBatchThatReachesTheTargetWithTheCopiesOfAPlainRun) {
  // Two threads: batches of 4 copies.
  const json reached = run_to_file(
      {"run", sized_by_the_run(), "--precision", "10%", "--precision-of", "drift", "--threads", "2"}, "p.json");
  const json& summary = reached["summary"];
  EXPECT_EQ(summary["precision_of"], "drift");
  const std::int64_t K = summary["copies"].get<std::int64_t>();
  ASSERT_GT(K, 12) << "the target should take more batches than the fewest copies do";
  EXPECT_EQ(K % 4, 0);
  EXPECT_LE(summary["cross_section_relative_error"].get<double>(), 0.10);
  EXPECT_EQ(summary["precision_target"].get<double>(), 0.10);
  EXPECT_EQ(reached["finished_copies"].size(), static_cast<std::size_t>(K));

  // Bit for bit the results of a plain K-copy run (on another thread count),
  // console lines included.
  const json same = run_to_file({"run", plain(K), "--threads", "3"}, "plain.json");
  EXPECT_EQ(reached["results"], same["results"]);
  // The batches' encounter records gathered as the plain run keeps its own.
  ASSERT_TRUE(reached.contains("encounter_track"));
  EXPECT_EQ(reached["encounter_track"], same["encounter_track"]);
  EXPECT_EQ(sorted_lines(reached["console"]), sorted_lines(same["console"]));
  for (const char* figure : {"drift_velocity", "drift_velocity_error", "cross_section", "cross_section_error"}) {
    EXPECT_EQ(summary[figure], same["summary"][figure]) << figure;
  }

  // One batch fewer would not have reached it.
  const json short_of_it = run_to_file({"run", plain(K - 4), "--threads", "2"}, "fewer.json");
  EXPECT_GT(short_of_it["summary"]["cross_section_relative_error"].get<double>(), 0.10);
}

// A target the first batch already meets still takes at least 10 copies:
// the whole batches that reach them.
TEST_F(Precision, StopsNoEarlierThanTenCopiesHoweverLooseTheTarget) {
  const std::string params = sized_by_the_run();
  struct Case {
    const char* threads;
    int copies;  // batches of 2 per thread up to 10 or more
  };
  for (const Case c : {Case{"1", 10}, Case{"2", 12}, Case{"4", 16}}) {
    SCOPED_TRACE(std::string("threads ") + c.threads);
    const ProgramOutcome o = folder_.run({"run", params, "--precision", "90%", "--precision-of", "drift", "--threads",
                                          c.threads, "--quiet", "--summary", "json"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    const json summary = json::parse(o.out);
    EXPECT_EQ(summary["copies"], c.copies);
    EXPECT_LE(summary["cross_section_relative_error"].get<double>(), 0.9);
    EXPECT_TRUE(summary["warnings"].empty()) << summary["warnings"];
  }
}

TEST_F(Precision, StopsAtTheCopyBoundAndSaysTheTargetWasNotReached) {
  const ProgramOutcome o = folder_.run({"run", sized_by_the_run(), "--precision", "0.001", "--precision-of", "drift",
                                        "--max-copies", "14", "--threads", "2", "--quiet", "--summary", "json"});
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const json summary = json::parse(o.out);
  EXPECT_EQ(summary["copies"], 14);  // three batches of 4, then the 2 left
  ASSERT_EQ(summary["warnings"].size(), 1u);
  EXPECT_THAT(summary["warnings"][0].get<std::string>(), HasSubstr("0.1% on the cross section, was not reached"));
}

// By default the target applies to the cross section from the encounters
// where the run records them, else to the drift's; the summary names it and
// its relative error reaches the target.
TEST_F(Precision, TheSummaryNamesTheCrossSectionTheTargetAppliesTo) {
  const ProgramOutcome o =
      folder_.run({"run", sized_by_the_run(), "--precision", "50%", "--threads", "2", "--quiet", "--summary", "json"});
  ASSERT_EQ(o.exit_code, 0) << o.err;
  const json summary = json::parse(o.out);
  const bool recorded = summary.contains("encounter_cross_section");
  EXPECT_EQ(summary["precision_of"], recorded ? "encounters" : "drift");
  EXPECT_LE(summary[recorded ? "encounter_cross_section_relative_error" : "cross_section_relative_error"].get<double>(),
            0.5);
}

TEST_F(Precision, BadTargetsAndBoundsAreRefusedBeforeAnythingRuns) {
  const std::string params = sized_by_the_run();
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"--precision", "0"}, "--precision 0"},
      {{"--precision", "150%"}, "--precision 150%"},
      {{"--precision", "one"}, "--precision one"},
      {{"--max-copies", "10"}, "--max-copies"},  // needs --precision
      {{"--precision", "1%", "--max-copies", "1"}, "--max-copies"},
      {{"--precision", "1%", "--max-copies", "9"}, "--max-copies"},  // fewer than a run to precision makes
      {{"--charge", "0"}, "nonzero"},
      {{"--precision-of", "drift"}, "--precision-of"},  // needs --precision
      {{"--precision", "1%", "--precision-of", "mobility"}, "--precision-of"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"run", params};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramOutcome o = folder_.run(arguments);
    SCOPED_TRACE(c.message);
    EXPECT_EQ(o.exit_code, 2);
    EXPECT_THAT(o.err, HasSubstr(c.message));
    EXPECT_EQ(o.out.find("Dipole"), std::string::npos);
  }
  // Without --precision the copy count is needed.
  const ProgramOutcome o = folder_.run({"run", params});
  EXPECT_EQ(o.exit_code, 2);
  EXPECT_THAT(o.err, HasSubstr("threadc"));
}

}  // namespace
}  // namespace quorvant::testing
