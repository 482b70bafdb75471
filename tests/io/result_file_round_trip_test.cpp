// Result files written and read back in both formats: every result with its
// extents and every bit of its values.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/example_inputs.hpp"
#include "io/mat_result_writer.hpp"
#include "io/result_format.hpp"
#include "io/result_reader.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/result_file.hpp"

namespace quorvant {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::vector<std::uint64_t> bits(const double* data, std::size_t n) {
  std::vector<std::uint64_t> out(n);
  if (n > 0) std::memcpy(out.data(), data, n * sizeof(double));
  return out;
}

class ResultFileRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("quorvant_result_round_trip_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    set_matrix_input(owned_, "Particlevpar", MatrixValue{2, 3, {0.1, kNaN, -0.0, 4, -kInf, 1.0 / 3}});
    set_matrix_input(owned_, "collisionguest", MatrixValue{1, 2, {7, 5e-324}});
    results_.vel_track = HostArray(host_, {3, 2, 2});
    results_.pos_track = HostArray(host_, {3, 2, 2});
    results_.omega_track = HostArray(host_, {3, 0, 2});
    results_.step_time = HostArray(host_, {2, 2});
    results_.carry_time = HostArray(host_, {1, 2});
    for (std::size_t i = 0; i < 12; ++i) {
      results_.vel_track.data()[i] = std::ldexp(1.0 + static_cast<double>(i), -40) / 3;
      results_.pos_track.data()[i] = -1e300 * static_cast<double>(i);
    }
    results_.step_time.data()[3] = kInf;
    results_.carry_time.data()[1] = -2.5e-11;
    results_.copy_finished = {1, 0};
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void expect_every_result(const LoadedResults& loaded, const char* format) {
    const ParameterRecord& p = owned_.record;
    const struct {
      const char* name;
      std::vector<std::int64_t> dims;
      const double* data;
      std::size_t count;
    } expected[] = {
        {"Particlevpar", {2, 3}, p.Particlevpar.data, 6},
        {"collisionguest", {1, 2}, p.collisionguest.data, 2},
        {"vel_track", {3, 2, 2}, results_.vel_track.data(), 12},
        {"pos_track", {3, 2, 2}, results_.pos_track.data(), 12},
        {"omega_track", {3, 0, 2}, results_.omega_track.data(), 0},
        {"step_time", {2, 2}, results_.step_time.data(), 4},
        {"carry_time", {1, 2}, results_.carry_time.data(), 2},
    };
    EXPECT_EQ(loaded.size(), std::size(expected)) << format;
    for (const auto& e : expected) {
      const auto found = loaded.find(e.name);
      ASSERT_NE(found, loaded.end()) << format << ": " << e.name;
      EXPECT_EQ(found->second.dims, e.dims) << format << ": " << e.name;
      EXPECT_EQ(bits(found->second.data.data(), found->second.data.size()), bits(e.data, e.count))
          << format << ": " << e.name;
    }
  }

  std::filesystem::path folder_;
  ConsoleHost host_{nullptr, false};
  OwnedParameters owned_ = testing::default_example();
  ResultArrays results_;
};

TEST_F(ResultFileRoundTrip, JsonKeepsEveryResult) {
  const std::string path = (folder_ / "r.json").string();
  write_result_file(path, owned_.record, results_, {"a line\n"});
  expect_every_result(read_result_file(path), "json");
}

TEST_F(ResultFileRoundTrip, MatFileKeepsEveryResult) {
  const std::string path = (folder_ / "r.MAT").string();
  ASSERT_EQ(result_format_for(path), ResultFormat::mat);
  write_mat_results(path, owned_.record, results_, {{"copies", 2}, {"mobility", kNaN}});
  expect_every_result(read_result_file(path), "mat");
}

TEST_F(ResultFileRoundTrip, AnUnknownExtensionIsNeitherWrittenNorRead) {
  EXPECT_EQ(result_format_for((folder_ / "r.txt").string()), std::nullopt);
  EXPECT_EQ(result_format_for((folder_ / "r").string()), std::nullopt);
  EXPECT_THROW(read_result_file((folder_ / "r.txt").string()), HostError);
}

}  // namespace
}  // namespace quorvant
