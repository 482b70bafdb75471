// Input and result names, and the host-allocated result arrays.

#include "quorvant/parameters.hpp"

#include <utility>

namespace quorvant {

// Supplies the fixed name lists of the inputs and results, and the array type that carries results
// in host memory. A HostArray allocates and zeroes its block on construction, passes it on by move
// or release(), and returns it to the same host on destruction. The array length is part of the
// type: a name removed without lowering 53 would leave a null pointer at the end.
const std::array<const char*, 53> kInputNames = {
    "caller",        "m_w",          "threadc",     "DATA_atomsr",    "I_minvc",      "T",
    "m",             "mg",           "dia",         "omegax",         "omegay",       "omegaz",
    "ttotal",        "center_of_mass", "density",   "x_x",            "enldom",       "velguess",
    "Particlevpar",  "collisionguest", "seed",      "enhance",        "I_m",          "few",
    "E_0",           "firstfactor",  "secondfactor", "colorvector",   "charge_value", "Force_const",
    "practdist",     "stay_in_box",  "t_finalb",    "firstfactorb",   "secondfactorb", "Force_constb",
    "mixture",       "ninteger",     "EHSS",        "multmax",        "maxvel",       "t_step_multi",
    "vgas",          "Twave",        "Efieldmatrix", "totalspace",    "totaltime",    "frequency",
    "wavelength",    "timestep",     "timestep2",   "to_surface",     "velpotincrease"};

// Particlevpar and collisionguest are also in kInputNames, so a name alone does not tell an input
// from a result.
const std::array<const char*, 7> kResultNames = {"Particlevpar", "collisionguest", "vel_track", "pos_track",
                                                 "omega_track",  "step_time",      "carry_time"};

HostArray::HostArray(HostServices& host, std::vector<std::int64_t> dims) : dims_(std::move(dims)), owner_(&host) {
  data_ = host.allocate(numel());
  for (std::size_t i = 0; i < numel(); ++i) data_[i] = 0.0;
}

HostArray::HostArray(HostArray&& other) noexcept
    : dims_(std::move(other.dims_)), data_(other.data_), owner_(other.owner_) {
  other.data_ = nullptr;
  other.owner_ = nullptr;
}

HostArray& HostArray::operator=(HostArray&& other) noexcept {
  if (this != &other) {
    // The old block goes back to its own host before the pointers are overwritten, since nothing
    // would refer to it afterwards.
    if (data_ != nullptr && owner_ != nullptr) owner_->deallocate(data_);
    dims_ = std::move(other.dims_);
    data_ = other.data_;
    owner_ = other.owner_;
    other.data_ = nullptr;
    other.owner_ = nullptr;
  }
  return *this;
}

HostArray::~HostArray() {
  if (data_ != nullptr && owner_ != nullptr) owner_->deallocate(data_);
}

std::size_t HostArray::numel() const {
  if (dims_.empty()) return 0;
  std::size_t n = 1;
  // A negative extent counts as 0 rather than wrapping to a huge unsigned value, so {3, -1} has 0
  // elements.
  for (auto d : dims_) n *= static_cast<std::size_t>(d < 0 ? 0 : d);
  return n;
}

// The caller takes over the block and the duty to deallocate it; dims_ stays, so numel() still
// reports the old size.
double* HostArray::release() {
  double* d = data_;
  data_ = nullptr;
  owner_ = nullptr;
  return d;
}

}  // namespace quorvant
