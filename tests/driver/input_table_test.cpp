// The input table and the shape rules made from it: the texts the messages
// print, the boundaries of the check, and the table's own consistency.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "driver/input_binding.hpp"
#include "driver/input_shape.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"

namespace quorvant {
namespace {

const InputSpec& input_row(const char* name) {
  const InputSpec* input = find_input(name);
  EXPECT_NE(input, nullptr) << name;
  return *input;
}

TEST(InputTable, RuleTextsOfEveryFormOfRule) {
  const struct {
    const char* input;
    const char* text;
    const char* short_text;
  } cases[] = {
      {"seed", "1x1", "1x1"},
      {"I_m", "3x3", "3x3"},
      {"center_of_mass", "1x3", "1x3"},
      {"x_x", "Nx3 with N <= 150000", "<=150000x3"},
      {"firstfactor", "Nx1 with N <= 150000", "<=150000x1"},
      {"few", "1xN with N <= 10000", "1x<=10000"},
      {"DATA_atomsr", "at most 150000x7", "<=150000x<=7"},
      {"Particlevpar", "at most 256x3", "<=256x<=3"},
      {"Efieldmatrix", "at most 100x100", "<=100x<=100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shape_rule_text(input_row(c.input).shape), c.text) << c.input;
    EXPECT_EQ(short_shape_rule_text(input_row(c.input).shape), c.short_text) << c.input;
  }
}

TEST(InputTable, ShapeCheckBoundaries) {
  const struct {
    const char* input;
    std::int64_t rows, cols;
    bool fits;
  } cases[] = {
      {"seed", 1, 1, true},
      {"seed", 0, 0, false},
      {"seed", 1, 2, false},
      {"x_x", 0, 3, true},
      {"x_x", 150000, 3, true},
      {"x_x", 150001, 3, false},
      {"x_x", 2, 2, false},
      {"x_x", -1, 3, false},
      {"few", 1, 0, true},
      {"few", 1, 10000, true},
      {"few", 1, 10001, false},
      {"few", 2, 1, false},
      {"Particlevpar", 256, 3, true},
      {"Particlevpar", 0, 0, true},
      {"Particlevpar", 257, 3, false},
      {"Particlevpar", 1, 4, false},
      {"Particlevpar", 1, -1, false},
      {"I_minvc", 3, 3, true},
      {"I_minvc", 3, 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fits_shape(input_row(c.input).shape, c.rows, c.cols), c.fits)
        << c.input << " " << c.rows << "x" << c.cols;
  }
}

// Each row sets exactly the member of its kind, names are unique, and the
// members are distinct: binding every input to its own value and reading it
// back through the table finds that value again.
TEST(InputTable, EveryRowReachesItsOwnRecordMember) {
  std::set<std::string> names;
  std::vector<std::vector<double>> values(kInputs.size());
  ParameterRecord record;
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    const InputSpec& input = kInputs[i];
    EXPECT_TRUE(names.insert(input.name).second) << input.name << " is in the table twice";
    EXPECT_EQ(input.scalar != nullptr, input.kind == InputKind::scalar) << input.name;
    EXPECT_EQ(input.array != nullptr, input.kind == InputKind::array) << input.name;
    EXPECT_EQ(input.in_out_array != nullptr, input.kind == InputKind::in_out_array) << input.name;
    EXPECT_EQ(input_number(input.name), static_cast<int>(i + 1)) << input.name;
    EXPECT_EQ(kInputNames[i], input.name);
    values[i] = {static_cast<double>(i + 1)};
    bind_input(record, input, values[i].data(), 1, 1);
  }
  for (std::size_t i = 0; i < kInputs.size(); ++i) {
    const ArrayView v = input_values(record, kInputs[i]);
    ASSERT_EQ(v.numel(), 1) << kInputs[i].name;
    EXPECT_EQ(v.data[0], static_cast<double>(i + 1)) << kInputs[i].name;
  }
  EXPECT_EQ(input_number("no_such_input"), 0);
  EXPECT_EQ(find_input("no_such_input"), nullptr);
  // Results 1 and 2 are written into the in/out inputs of the same names.
  for (const InputSpec& input : kInputs) {
    if (input.kind != InputKind::in_out_array) continue;
    EXPECT_TRUE(std::string(input.name) == kResultNames[0] || std::string(input.name) == kResultNames[1]) << input.name;
  }
}

// The parameter files word a shape rule in its short form.
TEST(InputTable, ParameterFilesRejectAShapeInTheShortForm) {
  OwnedParameters owned = testing::default_example();
  try {
    set_matrix_input(owned, "x_x", MatrixValue{1, 2, {0, 0}});
    ADD_FAILURE() << "accepted";
  } catch (const HostError& error) {
    EXPECT_EQ(error.identifier(), kBadInputIdentifier);
    EXPECT_STREQ(error.what(), "set_matrix_input: input 'x_x' must be <=150000x3 (it is 1x2)");
  }
  // A negative extent is no shape at all, even with no values to fill.
  EXPECT_THROW(set_matrix_input(owned, "x_x", MatrixValue{-1, 0, {}}), HostError);
  EXPECT_EQ(owned.record.x_x.cols, 3);
}

}  // namespace
}  // namespace quorvant
