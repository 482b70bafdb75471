// The argument checks driven with synthetic arrays, without the host.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mex/input_check.hpp"
#include "quorvant/parameter_file.hpp"

namespace quorvant::mexrt {
namespace {

// 53 valid arrays: every variable extent is 2 (1 for a scalar-like bound),
// element j of input i holds 1000 * i + j.
struct SyntheticInputs {
  // Owns the values; the descriptors below only point into these vectors, so the storage has to
  // outlive every use of the descriptors and of a record bound to them.
  std::vector<std::vector<double>> storage;
  std::vector<InputDescriptor> inputs;

  SyntheticInputs() : storage(kInputCount), inputs(kInputCount) {
    for (int i = 1; i <= kInputCount; ++i) {
      // Inputs are numbered from 1, as in the error messages, while the tables and vectors start
      // at 0. The same shift is made in set() and at().
      const ShapeRule rule = kInputs[static_cast<std::size_t>(i - 1)].shape;
      const std::int64_t rows = rule.rows.variable ? 2 : rule.rows.bound;
      const std::int64_t cols = rule.cols.variable ? 2 : rule.cols.bound;
      set(i, {rows, cols});
    }
  }
  // Replaces the shape and values of one input and leaves its class and flags alone. A negative
  // extent counts as no elements, so that a shape like -1x1 can be built and handed to the checks.
  // Empty dims give one element, because the product starts at 1.
  void set(int input, std::vector<std::int64_t> dims) {
    std::int64_t n = 1;
    for (auto d : dims) n *= d < 0 ? 0 : d;
    auto& data = storage[static_cast<std::size_t>(input - 1)];
    data.resize(static_cast<std::size_t>(n));
    for (std::int64_t j = 0; j < n; ++j) data[static_cast<std::size_t>(j)] = 1000.0 * input + static_cast<double>(j);
    InputDescriptor& d = inputs[static_cast<std::size_t>(input - 1)];
    d.dims = std::move(dims);
    // Taken after the resize, which may have moved the values.
    d.data = data.data();
  }
  InputDescriptor& at(int input) { return inputs[static_cast<std::size_t>(input - 1)]; }
};

TEST(InputBinding, EveryInputReachesTheRecordFieldOfItsNameWithoutACopy) {
  SyntheticInputs s;
  ParameterRecord params;
  check_and_bind_inputs(s.inputs, params);

  // Equal addresses show that the record points at the caller's storage. Input 19 sits at index
  // 18.
  EXPECT_EQ(params.Particlevpar.data, s.storage[18].data());
  EXPECT_EQ(params.collisionguest.data, s.storage[19].data());
  EXPECT_EQ(params.DATA_atomsr.data, s.storage[3].data());

  // The parameter-file writer knows every field by its name: the values it
  // writes under each name must be the ones given for that input.
  const nlohmann::json written = nlohmann::json::parse(format_parameters(params));
  for (int i = 1; i <= kInputCount; ++i) {
    const char* name = kInputNames[static_cast<std::size_t>(i - 1)];
    ASSERT_TRUE(written.contains(name)) << name;
    const nlohmann::json& value = written[name];
    const InputDescriptor& d = s.at(i);
    // Some inputs are written as a bare number instead of nested rows; these hold only element 0,
    // which is 1000 * i.
    if (value.is_number()) {
      EXPECT_EQ(value.get<double>(), 1000.0 * i) << name;
      continue;
    }
    ASSERT_TRUE(value.is_array()) << name << ": " << value.dump();
    ASSERT_EQ(static_cast<std::int64_t>(value.size()), d.dims[0]) << name;
    for (std::int64_t r = 0; r < d.dims[0]; ++r) {
      ASSERT_EQ(static_cast<std::int64_t>(value[r].size()), d.dims[1]) << name;
      for (std::int64_t c = 0; c < d.dims[1]; ++c) {
        // The file lists rows, but the storage runs down the columns. For the 2x3 input 16, row 1
        // and column 2 is element 1 + 2 * 2 = 5, so the value is 16005.
        EXPECT_EQ(value[r][c].get<double>(), 1000.0 * i + static_cast<double>(r + c * d.dims[0])) << name;
      }
    }
  }
}

// Shapes exactly at their limits, and empty ones where an extent may vary. An empty x_x still
// needs its three columns, whereas collisionguest may be 0x0 because both of its extents vary. A
// refusal would throw and fail the test.
TEST(InputBinding, LargestAndEmptyAdmissibleShapesPass) {
  SyntheticInputs s;
  s.set(4, {150000, 7});
  s.set(16, {0, 3});
  s.set(19, {256, 3});
  s.set(20, {0, 0});
  s.set(24, {1, 10000});
  s.set(26, {150000, 1});
  s.set(45, {100, 100});
  ParameterRecord params;
  check_and_bind_inputs(s.inputs, params);
  EXPECT_EQ(params.DATA_atomsr.rows, 150000);
  EXPECT_EQ(params.x_x.rows, 0);
  EXPECT_EQ(params.collisionguest.numel(), 0);
  EXPECT_EQ(params.few.cols, 10000);
  EXPECT_EQ(params.Efieldmatrix.cols, 100);
}

TEST(InputChecks, EachFailureNamesTheArgument) {
  struct Case {
    int input;
    std::string class_name;
    bool complex;
    bool sparse;
    std::vector<std::int64_t> dims;  // empty: keep the valid shape
    const char* identifier;
    const char* words;
  };
  // Each case breaks one rule on an otherwise valid set of inputs. The size cases go one past a
  // limit (257, 150001, 10001, 101), miss a fixed extent, leave a scalar empty, or give a number
  // of extents other than two.
  const Case cases[] = {
      {21, "double", true, false, {}, kComplexInputIdentifier, "complex"},
      {21, "single", false, false, {}, kInputClassIdentifier, "single"},
      {1, "int32", false, false, {}, kInputClassIdentifier, "int32"},
      {6, "double", false, true, {}, kInputClassIdentifier, "sparse"},
      {19, "double", false, false, {257, 3}, kInputSizeIdentifier, "257x3"},
      {19, "double", false, false, {2, 4}, kInputSizeIdentifier, "2x4"},
      {20, "double", false, false, {256, 257}, kInputSizeIdentifier, "256x257"},
      {4, "double", false, false, {1, 8}, kInputSizeIdentifier, "1x8"},
      {4, "double", false, false, {150001, 5}, kInputSizeIdentifier, "150001x5"},
      {5, "double", false, false, {3, 2}, kInputSizeIdentifier, "3x2"},
      {14, "double", false, false, {3, 1}, kInputSizeIdentifier, "3x1"},
      {16, "double", false, false, {1, 2}, kInputSizeIdentifier, "1x2"},
      {7, "double", false, false, {2, 1}, kInputSizeIdentifier, "2x1"},
      {24, "double", false, false, {1, 10001}, kInputSizeIdentifier, "1x10001"},
      {29, "double", false, false, {1, 2}, kInputSizeIdentifier, "1x2"},
      {45, "double", false, false, {100, 101}, kInputSizeIdentifier, "100x101"},
      {53, "double", false, false, {0, 0}, kInputSizeIdentifier, "0x0"},
      {13, "double", false, false, {1, 1, 2}, kInputSizeIdentifier, "1x1x2"},
      {13, "double", false, false, {1}, kInputSizeIdentifier, "1"},
      {9, "double", false, false, {-1, 1}, kInputSizeIdentifier, "-1x1"},
  };
  for (const Case& c : cases) {
    SyntheticInputs s;
    // This reference stays valid across set(), which changes the descriptor in place and keeps the
    // class and flags assigned here.
    InputDescriptor& d = s.at(c.input);
    d.class_name = c.class_name;
    d.is_complex = c.complex;
    d.is_sparse = c.sparse;
    if (!c.dims.empty()) s.set(c.input, c.dims);
    // With the quotes, a name cannot match as a mere part of a longer one.
    const std::string name = std::string("'") + kInputNames[static_cast<std::size_t>(c.input - 1)] + "'";
    ParameterRecord params;
    try {
      check_and_bind_inputs(s.inputs, params);
      ADD_FAILURE() << name << " was accepted";
    } catch (const HostError& e) {
      EXPECT_EQ(e.identifier(), c.identifier) << name;
      const std::string message = e.what();
      EXPECT_NE(message.find(name), std::string::npos) << message;
      EXPECT_NE(message.find(c.words), std::string::npos) << message;
    }
  }
}

// The whole message, so that the wording of every form of rule stays put.
TEST(InputChecks, SizeMessagesSpellOutTheRule) {
  // The cases cover a variable row count, a variable column count, two variable extents and fixed
  // extents, the last also as a scalar. In the final case the empty dims are passed on to set() as
  // they are, and do not mean that the valid shape is kept, as they do in the table above.
  const struct {
    int input;
    std::vector<std::int64_t> dims;
    const char* message;
  } cases[] = {
      {16, {1, 2}, "Quorvant: input 16 'x_x' must be of size Nx3 with N <= 150000; it is 1x2."},
      {24, {2, 3}, "Quorvant: input 24 'few' must be of size 1xN with N <= 10000; it is 2x3."},
      {19, {257, 3}, "Quorvant: input 19 'Particlevpar' must be of size at most 256x3; it is 257x3."},
      {5, {3, 3, 2}, "Quorvant: input 5 'I_minvc' must be of size 3x3; it is 3x3x2."},
      {1, {}, "Quorvant: input 1 'caller' must be of size 1x1; it is without extents."},
  };
  for (const auto& c : cases) {
    SyntheticInputs s;
    s.set(c.input, c.dims);
    ParameterRecord params;
    try {
      check_and_bind_inputs(s.inputs, params);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const HostError& e) {
      EXPECT_EQ(e.identifier(), kInputSizeIdentifier);
      // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Three inputs fail, each in a different way, and they are set up out of order. Input 3, threadc,
// must be the one named, so each input has to pass all its checks before the next is looked at:
// testing every class first would name input 21, and testing every size first would name input 19.
TEST(InputChecks, TheFirstFailingInputInInputOrderIsNamed) {
  SyntheticInputs s;
  s.at(21).class_name = "single";
  s.set(19, {300, 3});
  s.at(3).is_complex = true;
  ParameterRecord params;
  try {
    check_and_bind_inputs(s.inputs, params);
    FAIL() << "accepted";
  } catch (const HostError& e) {
    EXPECT_NE(std::string(e.what()).find("'threadc'"), std::string::npos) << e.what();
  }
}

TEST(InputChecks, WrongCountAndMissingStorageAreErrors) {
  SyntheticInputs s;
  ParameterRecord params;
  // Copies all descriptors but the last. The copies still point into the storage of s, which is
  // alive throughout.
  std::vector<InputDescriptor> short_list(s.inputs.begin(), s.inputs.end() - 1);
  try {
    check_and_bind_inputs(short_list, params);
    FAIL() << "52 inputs accepted";
  } catch (const HostError& e) {
    EXPECT_EQ(e.identifier(), kWrongNumberOfInputsIdentifier);
    // The message has to state how many inputs are expected.
    EXPECT_NE(std::string(e.what()).find("53"), std::string::npos);
  }
  // The extents still promise an element, so a null pointer here has to be refused before anything
  // reads through it. The full list is passed this time, so the count is not what fails.
  s.at(2).data = nullptr;
  EXPECT_THROW(check_and_bind_inputs(s.inputs, params), HostError);
}

}  // namespace
}  // namespace quorvant::mexrt
