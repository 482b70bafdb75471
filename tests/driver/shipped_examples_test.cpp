// Every shipped example runs end to end, cut to a few copies and steps: all
// copies finish with finite drift velocities and whole collision counts.
// (The sanitizer build runs this over every model the examples choose.)

#include <gtest/gtest.h>
#include <omp.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"
#include "support/run_checks.hpp"

namespace quorvant {
namespace {

TEST(ShippedExamples, EachRunsCutShortToFiniteResults) {
  std::vector<std::filesystem::path> examples;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QUORVANT_SOURCE_DIR) + "/examples"))
    if (entry.path().extension() == ".json") examples.push_back(entry.path());
  ASSERT_GE(examples.size(), 3u);
  for (const auto& path : examples) {
    SCOPED_TRACE(path.filename().string());
    OwnedParameters owned = testing::cut_example(path.stem().string(), 2, 40);
    omp_set_dynamic(0);
    omp_set_num_threads(2);
    ConsoleHost host(nullptr, true);
    ResultArrays results;
    Quorvant(owned.record, host, results);
    ASSERT_EQ(results.copy_finished.size(), 2u);
    testing::expect_sound_finished_run(owned.record, results, path.filename().string());
    EXPECT_EQ(host.lines().size(), 2u + 2u * 2u);
  }
}

}  // namespace
}  // namespace quorvant
