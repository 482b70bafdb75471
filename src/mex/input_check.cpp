// Argument checks and views, in input order; the first failing check names
// the argument at fault.

#include "mex/input_check.hpp"

#include <array>
#include <sstream>
#include <string>

#include "quorvant/host.hpp"

namespace quorvant::mexrt {

namespace {

using P = ParameterRecord;

// How one input reaches the record (exactly one member is set) and its shape.
struct InputBinding {
  double P::*scalar = nullptr;
  ArrayView P::*view = nullptr;
  MutableArrayView P::*writable = nullptr;
  SizeRule rule{1, false, 1, false};
};

constexpr SizeRule kScalar{1, false, 1, false};
constexpr SizeRule kColumn{150000, true, 1, false};
constexpr SizeRule kRow{1, false, 10000, true};

InputBinding scalar(double P::*member) { return {member, nullptr, nullptr, kScalar}; }
InputBinding view(ArrayView P::*member, SizeRule rule) { return {nullptr, member, nullptr, rule}; }
InputBinding writable(MutableArrayView P::*member, SizeRule rule) { return {nullptr, nullptr, member, rule}; }

// In input order, the order of kInputNames.
const std::array<InputBinding, kInputCount>& bindings() {
  static const std::array<InputBinding, kInputCount> table = {
      scalar(&P::caller),
      scalar(&P::m_w),
      scalar(&P::threadc),
      view(&P::DATA_atomsr, {150000, true, 7, true}),
      view(&P::I_minvc, {3, false, 3, false}),
      scalar(&P::T),
      view(&P::m, kRow),
      scalar(&P::mg),
      scalar(&P::dia),
      scalar(&P::omegax),
      scalar(&P::omegay),
      scalar(&P::omegaz),
      scalar(&P::ttotal),
      view(&P::center_of_mass, {1, false, 3, false}),
      scalar(&P::density),
      view(&P::x_x, {150000, true, 3, false}),
      scalar(&P::enldom),
      scalar(&P::velguess),
      writable(&P::Particlevpar, {256, true, 3, true}),
      writable(&P::collisionguest, {256, true, 256, true}),
      scalar(&P::seed),
      scalar(&P::enhance),
      view(&P::I_m, {3, false, 3, false}),
      view(&P::few, kRow),
      scalar(&P::E_0),
      view(&P::firstfactor, kColumn),
      view(&P::secondfactor, kColumn),
      view(&P::colorvector, kColumn),
      view(&P::charge_value, kColumn),
      scalar(&P::Force_const),
      scalar(&P::practdist),
      scalar(&P::stay_in_box),
      scalar(&P::t_finalb),
      view(&P::firstfactorb, kColumn),
      view(&P::secondfactorb, kColumn),
      scalar(&P::Force_constb),
      scalar(&P::mixture),
      scalar(&P::ninteger),
      scalar(&P::EHSS),
      scalar(&P::multmax),
      scalar(&P::maxvel),
      scalar(&P::t_step_multi),
      scalar(&P::vgas),
      scalar(&P::Twave),
      view(&P::Efieldmatrix, {100, true, 100, true}),
      scalar(&P::totalspace),
      scalar(&P::totaltime),
      scalar(&P::frequency),
      scalar(&P::wavelength),
      scalar(&P::timestep),
      scalar(&P::timestep2),
      scalar(&P::to_surface),
      scalar(&P::velpotincrease),
  };
  return table;
}

std::string argument_text(int input) {
  std::ostringstream text;
  text << "input " << input << " '" << kInputNames[static_cast<std::size_t>(input - 1)] << "'";
  return text.str();
}

std::string dims_text(const std::vector<std::int64_t>& dims) {
  if (dims.empty()) return "without extents";
  std::ostringstream text;
  for (std::size_t i = 0; i < dims.size(); ++i) text << (i == 0 ? "" : "x") << dims[i];
  return text.str();
}

[[noreturn]] void reject(const char* identifier, int input, const std::string& what) {
  std::ostringstream text;
  text << "Quorvant: " << argument_text(input) << " " << what;
  host_raise_error(identifier, text.str());
}

bool extent_fits(std::int64_t extent, std::int64_t bound, bool variable) {
  return variable ? (extent >= 0 && extent <= bound) : extent == bound;
}

bool size_fits(const std::vector<std::int64_t>& dims, const SizeRule& rule) {
  if (dims.size() < 2) return false;
  for (std::size_t i = 2; i < dims.size(); ++i)
    if (dims[i] != 1) return false;
  return extent_fits(dims[0], rule.rows, rule.rows_variable) && extent_fits(dims[1], rule.cols, rule.cols_variable);
}

void check_one(int input, const InputDescriptor& d, const SizeRule& rule) {
  if (d.is_complex) reject(kComplexInputIdentifier, input, "must be real, not complex.");
  if (d.class_name != "double") {
    reject(kInputClassIdentifier, input, "must be of class double; it is of class " + d.class_name + ".");
  }
  if (d.is_sparse) reject(kInputClassIdentifier, input, "must be a full double array, not a sparse one.");
  if (!size_fits(d.dims, rule)) {
    reject(kInputSizeIdentifier, input,
           "must be of size " + describe_size_rule(rule) + "; it is " + dims_text(d.dims) + ".");
  }
  if (d.dims[0] * d.dims[1] > 0 && d.data == nullptr) reject(kInputClassIdentifier, input, "has no element storage.");
}

}  // namespace

SizeRule input_size_rule(int input) { return bindings().at(static_cast<std::size_t>(input - 1)).rule; }

std::string describe_size_rule(const SizeRule& rule) {
  std::ostringstream text;
  if (rule.rows_variable && rule.cols_variable) {
    text << "at most " << rule.rows << "x" << rule.cols;
  } else if (rule.rows_variable) {
    text << "Nx" << rule.cols << " with N <= " << rule.rows;
  } else if (rule.cols_variable) {
    text << rule.rows << "xN with N <= " << rule.cols;
  } else {
    text << rule.rows << "x" << rule.cols;
  }
  return text.str();
}

void check_and_bind_inputs(std::span<const InputDescriptor> inputs, ParameterRecord& params) {
  if (inputs.size() != static_cast<std::size_t>(kInputCount)) {
    std::ostringstream text;
    text << "Quorvant: " << kInputCount << " inputs are required; " << inputs.size() << " were given.";
    host_raise_error(kWrongNumberOfInputsIdentifier, text.str());
  }
  const auto& table = bindings();
  for (int input = 1; input <= kInputCount; ++input) {
    check_one(input, inputs[static_cast<std::size_t>(input - 1)], table[static_cast<std::size_t>(input - 1)].rule);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const InputBinding& b = table[i];
    const InputDescriptor& d = inputs[i];
    if (b.scalar != nullptr) {
      params.*b.scalar = d.data[0];
    } else if (b.view != nullptr) {
      params.*b.view = ArrayView{d.data, d.dims[0], d.dims[1]};
    } else {
      params.*b.writable = MutableArrayView{d.data, d.dims[0], d.dims[1]};
    }
  }
}

}  // namespace quorvant::mexrt
