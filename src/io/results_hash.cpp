// The digest of a part's results: 64-bit FNV-1a over names, extents and
// values. It guards against edited or damaged parts, not against forgery.

#include "io/results_hash.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace quorvant {

void ResultsDigest::add_bytes(const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    h_ ^= p[i];
    h_ *= 0x100000001b3ULL;
  }
}

void ResultsDigest::add(std::string_view name, const std::vector<std::int64_t>& dims, const double* data,
                        std::size_t count) {
  add_bytes(name.data(), name.size());
  add_bytes("", 1);
  const std::uint64_t rank = dims.size();
  add_bytes(&rank, sizeof rank);
  for (std::int64_t d : dims) add_bytes(&d, sizeof d);
  const std::uint64_t n = count;
  add_bytes(&n, sizeof n);
  constexpr std::uint64_t kAnyNaN = 0x7ff8000000000000ULL;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t bits = kAnyNaN;
    if (!std::isnan(data[i])) std::memcpy(&bits, &data[i], sizeof bits);
    add_bytes(&bits, sizeof bits);
  }
}

std::string ResultsDigest::text() const {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h_));
  return std::string("fnv1a64:") + hex;
}

}  // namespace quorvant
