// The host-allocated result arrays.

#include "quorvant/parameters.hpp"

#include <utility>

namespace quorvant {

// Holds a zero-filled block of doubles taken from the host, with at most one HostArray responsible
// for giving it back. The constructor sizes the block through numel(), moves hand it over by
// nulling the source, and release() gives it up, so the destructor deallocates just what is still
// held.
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
  // Without this test an empty dims_ would give the empty product, 1, instead of 0.
  if (dims_.empty()) return 0;
  std::size_t n = 1;
  for (auto d : dims_) n *= static_cast<std::size_t>(d < 0 ? 0 : d);
  return n;
}

double* HostArray::release() {
  double* d = data_;
  data_ = nullptr;
  owner_ = nullptr;
  return d;
}

}  // namespace quorvant
