// Result files written and read back in both formats: every result with its
// extents and every bit of its values, with and without the encounter record
// beside them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analysis/summary_reader.hpp"
#include "io/mat_result_writer.hpp"
#include "io/result_format.hpp"
#include "io/result_reader.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/result_file.hpp"
#include "support/example_inputs.hpp"

namespace quorvant {
namespace {

// These tests send one set of results through the JSON and MAT-file writers and compare what the
// readers return with the arrays in memory. The fixture fills the arrays with values that are
// easily lost in a text form, and write_and_check picks the writer by the file's extension. The
// general reader must return every array and nothing else, while read_encounter_track must find
// the encounter record or report that there is none. Values are compared by their bit patterns.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Comparing bits tells -0.0 from 0.0 and lets a NaN equal itself, which comparing doubles does
// not. The guard keeps a possibly null pointer of an empty array out of memcpy.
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
    // 5e-324 rounds to the smallest positive subnormal double, which is lost if a reader or writer
    // flushes tiny values to zero.
    set_matrix_input(owned_, "collisionguest", MatrixValue{1, 2, {7, 5e-324}});
    results_.vel_track = HostArray(host_, {3, 2, 2});
    results_.pos_track = HostArray(host_, {3, 2, 2});
    // An array without elements: the extents 3 x 0 x 2 must survive although there are no values
    // to carry them.
    results_.omega_track = HostArray(host_, {3, 0, 2});
    results_.step_time = HostArray(host_, {2, 2});
    results_.carry_time = HostArray(host_, {1, 2});
    for (std::size_t i = 0; i < 12; ++i) {
      // Dividing by 3 gives values such as 2^-40 / 3 that have no short decimal form, so a writer
      // that drops digits changes their bits.
      results_.vel_track.data()[i] = std::ldexp(1.0 + static_cast<double>(i), -40) / 3;
      // Runs from -0.0 at i = 0 to about -1.1e301 at i = 11, so both the sign of zero and large
      // exponents are covered.
      results_.pos_track.data()[i] = -1e300 * static_cast<double>(i);
    }
    results_.step_time.data()[3] = kInf;
    results_.carry_time.data()[1] = -2.5e-11;
    // The second copy is marked as unfinished, yet its values are expected back like those of the
    // first.
    results_.copy_finished = {1, 0};
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The encounter record of the run (3 x S x K): counts, sums and a NaN slice
  // as an unfinished copy leaves it.
  void add_encounter_track() {
    results_.encounter_track = HostArray(host_, {3, 2, 2});
    const double values[12] = {2, 1.0 / 3, 5e-324, 0, 0, 0, kNaN, kNaN, kNaN, 1, 1e300, 2e300};
    std::copy(std::begin(values), std::end(values), results_.encounter_track.data());
  }

  // Writes r.json or r.mat and reads it back.
  void write_and_check(const std::string& name) {
    const std::string path = (folder_ / name).string();
    // Each writer also gets something that is not a result array: console lines for JSON, named
    // scalars for the MAT-file. The exact count in expect_every_result fails if the reader returns
    // these as results.
    if (result_format_for(path) == ResultFormat::json) {
      write_result_file(path, owned_.record, results_, {"a line\n"});
    } else {
      write_mat_results(path, owned_.record, results_, {{"copies", 2}, {"mobility", kNaN}});
    }
    expect_every_result(read_result_file(path), name.c_str());
    // The analysis reads the record from the file, or learns that it has none.
    const std::optional<LoadedArray> record = read_encounter_track(path);
    // A file without the record must give no value at all, not an empty array. Stopping here on a
    // mismatch also keeps the comparisons below from running on the wrong case.
    ASSERT_EQ(record.has_value(), results_.encounter_track.numel() > 0) << name;
    if (record) {
      EXPECT_EQ(record->dims, results_.encounter_track.dims()) << name;
      EXPECT_EQ(bits(record->data.data(), record->data.size()), bits(results_.encounter_track.data(), 12)) << name;
    }
  }

  void expect_every_result(const LoadedResults& loaded, const char* format) {
    const ParameterRecord& p = owned_.record;
    // The expected values are pointers into the fixture's own arrays, not copies. Particlevpar and
    // collisionguest are taken from the parameter record because they live there and not in
    // ResultArrays.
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
    const bool encounters = results_.encounter_track.numel() > 0;
    // Seven arrays, or eight with the encounter record. An exact count also catches extra entries,
    // which the lookups by name would miss.
    EXPECT_EQ(loaded.size(), std::size(expected) + (encounters ? 1 : 0)) << format;
    EXPECT_EQ(loaded.count("encounter_track"), encounters ? 1u : 0u) << format;
    if (encounters) {
      const LoadedArray& e = loaded.at("encounter_track");
      EXPECT_EQ(e.dims, (std::vector<std::int64_t>{3, 2, 2})) << format;
      EXPECT_EQ(bits(e.data.data(), e.data.size()), bits(results_.encounter_track.data(), 12)) << format;
    }
    for (const auto& e : expected) {
      const auto found = loaded.find(e.name);
      // A failed ASSERT leaves only this helper, not the whole test, but that is enough to keep
      // the end iterator from being dereferenced below.
      ASSERT_NE(found, loaded.end()) << format << ": " << e.name;
      EXPECT_EQ(found->second.dims, e.dims) << format << ": " << e.name;
      EXPECT_EQ(bits(found->second.data.data(), found->second.data.size()), bits(e.data, e.count))
          << format << ": " << e.name;
    }
  }

  std::filesystem::path folder_;
  // Declared before results_, so the arrays made through this host are destroyed before the host
  // is.
  ConsoleHost host_{nullptr, false};
  OwnedParameters owned_ = testing::default_example();
  ResultArrays results_;
};

TEST_F(ResultFileRoundTrip, JsonKeepsEveryResult) { write_and_check("r.json"); }

TEST_F(ResultFileRoundTrip, MatFileKeepsEveryResult) {
  // The extension is recognised in upper case too, so the round trip below goes through the
  // MAT-file branch.
  ASSERT_EQ(result_format_for((folder_ / "r.MAT").string()), ResultFormat::mat);
  write_and_check("r.MAT");
}

TEST_F(ResultFileRoundTrip, BothFormatsKeepTheEncounterRecordBesideTheResults) {
  add_encounter_track();
  write_and_check("r.json");
  write_and_check("r.mat");
}

TEST_F(ResultFileRoundTrip, AnEncounterRecordOfAnotherShapeIsRefusedNamingTheFile) {
  // The first extent is 2 where the record needs 3. The writer is called outside the try block and
  // must accept this shape; the refusal is expected from the reader.
  results_.encounter_track = HostArray(host_, {2, 2, 2});
  const std::string path = (folder_ / "bad.json").string();
  write_result_file(path, owned_.record, results_, {});
  try {
    read_encounter_track(path);
    ADD_FAILURE() << "a 2 x S x K record was read";
  } catch (const HostError& error) {
    EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("encounter_track"), std::string::npos) << error.what();
  }
}

TEST_F(ResultFileRoundTrip, AnUnknownExtensionIsNeitherWrittenNorRead) {
  // Neither another extension nor a missing one falls back to a default format.
  EXPECT_EQ(result_format_for((folder_ / "r.txt").string()), std::nullopt);
  EXPECT_EQ(result_format_for((folder_ / "r").string()), std::nullopt);
  EXPECT_THROW(read_result_file((folder_ / "r.txt").string()), HostError);
}

}  // namespace
}  // namespace quorvant
