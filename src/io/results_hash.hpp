#pragma once
// A digest of the results a part of a split run holds, written with the part
// and checked when it is read back, so that a part whose results were edited
// (or damaged) is not merged.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvant {

// Arrays are added in the order of their names; each counts with its name,
// extents and values (every NaN alike: the files write them all as "NaN").
class ResultsDigest {
 public:
  void add(std::string_view name, const std::vector<std::int64_t>& dims, const double* data, std::size_t count);
  // "fnv1a64:" and 16 hex digits.
  std::string text() const;

 private:
  void add_bytes(const void* bytes, std::size_t size);
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace quorvant
