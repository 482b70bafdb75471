// Fuzz target: the checks of the argument arrays of a module call, with
// synthetic host arrays built from the bytes, followed by the entry
// function's own input checks and its dipole prologue.
//
// Byte layout (missing bytes read as 0, so short inputs are valid calls):
//   byte 0: 255 gives one argument too few, 254 one too many, anything else
//   the right number;
//   per argument, one byte: bits 0-2 the kind (0-4 real double, 5 complex,
//   6 another class, chosen by the next byte, 7 sparse), bits 3-5 the shape
//   (0-3 the argument's usual shape, 4 explicit rows and columns from the
//   next two bytes, 5 the usual shape with a third extent, 6 one extent only,
//   7 no extents);
//   then the values: one byte each picks a value from a table (or, from 32
//   on, takes the next 8 bytes as the value); an array longer than 64
//   elements repeats its first 64.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mex/input_check.hpp"
#include "quorvant/quorvant.hpp"

namespace {

using quorvant::kInputCount;
using quorvant::ShapeRule;
using quorvant::mexrt::InputDescriptor;

struct Bytes {
  const std::uint8_t* p;
  std::size_t n;
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  double raw() {
    std::uint8_t b[8] = {};
    for (auto& x : b) x = byte();
    double v;
    std::memcpy(&v, b, sizeof v);
    return v;
  }
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::array<double, 32> kValues = {0,   1,   -1,  2,     3,     0.5,    4.9,    1.5,     kNaN, kInf,  -kInf,
                                        255, 256, 257, 1e9,   1e300, -1e300, 1e-300, 5e-324,  -0.0, 7,     8,
                                        100, 101, 1e4, 1.5e5, 300,   1e-10,  3.2,    4.6e-26, 1e18, 0x1p63};
const std::array<std::int64_t, 20> kExtents = {0,   1,   2,   3,     4,     5,      6,      7,  8,   16,
                                               255, 256, 257, 10000, 10001, 150000, 150001, 99, 100, 101};
const std::array<const char*, 4> kOtherClasses = {"single", "int32", "logical", "char"};

// The usual shape of an argument: exact extents as they are, variable ones small.
std::vector<std::int64_t> usual_shape(const ShapeRule& rule, int input) {
  std::int64_t rows = rule.rows.variable ? 1 : rule.rows.bound;
  std::int64_t cols = rule.cols.variable ? 1 : rule.cols.bound;
  using quorvant::input_number;
  if (input == input_number("DATA_atomsr")) cols = 5;                        // an atom table needs five columns
  if (input == input_number("Particlevpar")) cols = 3;                       // K x 3
  if (input == input_number("m") || input == input_number("few")) cols = 3;  // three gas molecules
  return {rows, cols};
}

constexpr std::size_t kMaxElements = 1100000;  // more than any admissible argument holds

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in{data, size};
  const std::uint8_t count_byte = in.byte();
  const int count = count_byte == 255 ? kInputCount - 1 : count_byte == 254 ? kInputCount + 1 : kInputCount;

  std::vector<InputDescriptor> inputs(static_cast<std::size_t>(count));
  std::vector<std::vector<double>> storage(inputs.size());
  for (int i = 0; i < count; ++i) {
    InputDescriptor& d = inputs[static_cast<std::size_t>(i)];
    const std::uint8_t b = in.byte();
    const int kind = b & 7, shape = (b >> 3) & 7;
    if (kind == 5) d.is_complex = true;
    if (kind == 6) d.class_name = kOtherClasses[in.byte() % kOtherClasses.size()];
    if (kind == 7) d.is_sparse = true;
    const ShapeRule rule = quorvant::kInputs[static_cast<std::size_t>(i < kInputCount ? i : kInputCount - 1)].shape;
    if (shape <= 3) {
      d.dims = usual_shape(rule, i + 1);
    } else if (shape == 4) {
      d.dims = {kExtents[in.byte() % kExtents.size()], kExtents[in.byte() % kExtents.size()]};
    } else if (shape == 5) {
      d.dims = usual_shape(rule, i + 1);
      d.dims.push_back(1 + in.byte() % 2);
    } else if (shape == 6) {
      d.dims = {kExtents[in.byte() % kExtents.size()]};
    }
    std::size_t elements = d.dims.empty() ? 0 : 1;
    for (std::int64_t e : d.dims) elements *= static_cast<std::size_t>(e);
    if (elements > kMaxElements) continue;  // no storage: the size check must reject it first
    std::vector<double>& values = storage[static_cast<std::size_t>(i)];
    values.resize(elements);
    for (std::size_t e = 0; e < elements && e < 64; ++e) {
      const std::uint8_t pick = in.byte();
      values[e] = pick < kValues.size() ? kValues[pick] : in.raw();
    }
    for (std::size_t e = 64; e < elements; ++e) values[e] = values[e % 64];
    // An empty array may come with or without storage.
    static double never_read = 0;
    d.data = elements > 0 ? values.data() : ((in.byte() & 1) != 0 ? nullptr : &never_read);
  }

  quorvant::ParameterRecord params;
  try {
    quorvant::mexrt::check_and_bind_inputs(inputs, params);
  } catch (const quorvant::HostError& error) {
    if (std::strlen(error.what()) == 0) std::abort();
    return 0;
  }
  // Accepted: every array is a view of its argument's storage with its extents.
  if (count != kInputCount) std::abort();
  const InputDescriptor& atoms = inputs[static_cast<std::size_t>(quorvant::input_number("DATA_atomsr") - 1)];
  if (params.DATA_atomsr.data != atoms.data || params.DATA_atomsr.rows != atoms.dims[0] ||
      params.DATA_atomsr.cols != atoms.dims[1])
    std::abort();
  if (params.Particlevpar.data != inputs[static_cast<std::size_t>(quorvant::input_number("Particlevpar") - 1)].data ||
      params.collisionguest.data != inputs[static_cast<std::size_t>(quorvant::input_number("collisionguest") - 1)].data)
    std::abort();
  try {
    quorvant::check_preconditions(params);
    const quorvant::DipoleMoment dipole = quorvant::compute_dipole(params.DATA_atomsr);
    (void)dipole;
  } catch (const quorvant::HostError& error) {
    if (std::strlen(error.what()) == 0) std::abort();
  }
  return 0;
}
