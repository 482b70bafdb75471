// Argument marshalling: host arrays in, host arrays out, nothing copied
// except the private copies of the two in/out inputs.

#include "mex/marshal.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include "mex/input_check.hpp"
#include "mex/mex_host.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant::mexrt {

namespace {

constexpr int kParticlevparInput = input_number("Particlevpar");
constexpr int kCollisionguestInput = input_number("collisionguest");

// A host array this call owns until it is handed to the caller.
class OwnedArray {
 public:
  OwnedArray() = default;
  explicit OwnedArray(mxArray* array) : array_(array) {}
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;
  OwnedArray(OwnedArray&& other) noexcept : array_(other.release()) {}
  OwnedArray& operator=(OwnedArray&& other) noexcept {
    std::swap(array_, other.array_);
    return *this;
  }
  ~OwnedArray() {
    if (array_ != nullptr) mxDestroyArray(array_);
  }
  mxArray* get() const { return array_; }
  mxArray* release() {
    mxArray* a = array_;
    array_ = nullptr;
    return a;
  }

 private:
  mxArray* array_ = nullptr;
};

InputDescriptor describe(const mxArray* array) {
  InputDescriptor d;
  d.class_name = mxGetClassName(array);
  d.is_complex = mxIsComplex(array);
  d.is_sparse = mxIsSparse(array);
  const mwSize n = mxGetNumberOfDimensions(array);
  const mwSize* dims = mxGetDimensions(array);
  d.dims.assign(dims, dims + n);
  if (mxIsDouble(array) && !d.is_complex && !d.is_sparse) d.data = static_cast<double*>(mxGetData(array));
  return d;
}

// A new double array of the result's extents that adopts its storage.
OwnedArray adopt(HostArray& result) {
  OwnedArray out(mxCreateDoubleMatrix(0, 0, mxREAL));
  std::vector<mwSize> dims(result.dims().begin(), result.dims().end());
  mxSetData(out.get(), result.data());
  result.release();
  mxSetDimensions(out.get(), dims.data(), dims.size());
  return out;
}

}  // namespace

void marshal_and_run(int nlhs, mxArray* plhs[], const mxArray* const prhs[], RootContext& root,
                     const SimulationOptions* options) {
  // The entry function writes results 1 and 2 into inputs 19 and 20: make
  // them private to the call first, so that no variable of the caller changes.
  OwnedArray particlevpar(mxDuplicateArray(prhs[kParticlevparInput - 1]));
  OwnedArray collisionguest(mxDuplicateArray(prhs[kCollisionguestInput - 1]));

  std::vector<InputDescriptor> inputs(kInputCount);
  for (int i = 1; i <= kInputCount; ++i) {
    const mxArray* array = prhs[i - 1];
    if (i == kParticlevparInput) array = particlevpar.get();
    if (i == kCollisionguestInput) array = collisionguest.get();
    inputs[static_cast<std::size_t>(i - 1)] = describe(array);
  }
  ParameterRecord params;
  check_and_bind_inputs(inputs, params);

  MexHost host(root);
  ResultArrays results;
  try {
    if (options == nullptr)
      Quorvant(params, host, results);
    else
      Quorvant(params, host, results, *options);
  } catch (...) {
    host.flush_worker_lines();
    throw;
  }
  host.flush_worker_lines();

  // Results 3 to 7 that are not returned are freed with `results`.
  std::array<OwnedArray, kResultCount> outputs;
  outputs[0] = std::move(particlevpar);
  if (nlhs > 1) outputs[1] = std::move(collisionguest);
  HostArray* created[] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time,
                          &results.carry_time};
  for (int i = 2; i < kResultCount && i < nlhs; ++i) outputs[static_cast<std::size_t>(i)] = adopt(*created[i - 2]);

  const int returned = nlhs < 1 ? 1 : nlhs;
  for (int i = 0; i < returned; ++i) plhs[i] = outputs[static_cast<std::size_t>(i)].release();
}

}  // namespace quorvant::mexrt
