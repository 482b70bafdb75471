// Every shipped example runs end to end, cut to a few copies and steps: all
// copies finish with finite drift velocities and whole collision counts.
// (The sanitizer build runs this over every model the examples choose.)

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {
namespace {

TEST(ShippedExamplesTest, EachRunsCutShortToFiniteResults) {
  std::vector<std::filesystem::path> examples;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(QUORVANT_SOURCE_DIR) + "/examples"))
    if (entry.path().extension() == ".json") examples.push_back(entry.path());
  ASSERT_GE(examples.size(), 3u);
  for (const auto& path : examples) {
    SCOPED_TRACE(path.filename().string());
    OwnedParameters owned = read_parameter_file(path.string());
    set_scalar_input(owned, "threadc", 2);
    set_scalar_input(owned, "ttotal", 40);
    set_matrix_input(owned, "Particlevpar", MatrixValue{2, 3, std::vector<double>(6, 0)});
    set_matrix_input(owned, "collisionguest", MatrixValue{2, 1, {0, 0}});
    omp_set_dynamic(0);
    omp_set_num_threads(2);
    ConsoleHost host(nullptr, true);
    ResultArrays results;
    Quorvant(owned.record, host, results);
    EXPECT_EQ(results.copy_finished, (std::vector<std::uint8_t>{1, 1}));
    for (std::int64_t k = 1; k <= 2; ++k) {
      const double count = owned.record.collisionguest.element(k);
      EXPECT_TRUE(count >= 0 && count == std::trunc(count)) << count;
      for (std::int64_t i = 1; i <= 3; ++i) EXPECT_TRUE(std::isfinite(owned.record.Particlevpar.at(k, i)));
    }
    for (std::size_t e = 0; e < results.step_time.numel(); ++e) EXPECT_GE(results.step_time.data()[e], 0);
    EXPECT_EQ(host.lines().size(), 2u + 2u * 2u);
  }
}

}  // namespace
}  // namespace quorvant
