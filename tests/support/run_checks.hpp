#pragma once
// What every finished run of the entry function must show, and its results
// as bit patterns for comparisons of whole runs.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvant/parameters.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant::testing {

inline std::vector<std::uint64_t> bit_pattern(const double* data, std::size_t n) {
  std::vector<std::uint64_t> out(n);
  if (n > 0) std::memcpy(out.data(), data, n * sizeof(double));
  return out;
}

// The seven results in output order (Particlevpar, collisionguest,
// vel_track, pos_track, omega_track, step_time, carry_time), bit for bit.
inline std::vector<std::vector<std::uint64_t>> result_bits(const ParameterRecord& params, const ResultArrays& results) {
  const MutableArrayView& pv = params.Particlevpar;
  const MutableArrayView& cg = params.collisionguest;
  std::vector<std::vector<std::uint64_t>> bits;
  bits.push_back(bit_pattern(pv.data, static_cast<std::size_t>(pv.numel())));
  bits.push_back(bit_pattern(cg.data, static_cast<std::size_t>(cg.numel())));
  for (const HostArray* a :
       {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time, &results.carry_time})
    bits.push_back(bit_pattern(a->data(), a->numel()));
  return bits;
}

// A run that returned: every copy finished, with a whole, non-negative
// collision count and a finite drift velocity, and no negative step time.
inline void expect_sound_finished_run(const ParameterRecord& params, const ResultArrays& results,
                                      const std::string& what) {
  const std::size_t copies = results.copy_finished.size();
  EXPECT_EQ(results.copy_finished, std::vector<std::uint8_t>(copies, 1)) << what;
  const ArrayView drift = params.Particlevpar.view();
  for (std::int64_t k = 1; k <= static_cast<std::int64_t>(copies); ++k) {
    const double count = params.collisionguest.data[k - 1];
    EXPECT_TRUE(count >= 0 && count == std::trunc(count)) << what << ": copy " << k << " collision count " << count;
    for (std::int64_t i = 1; i <= 3; ++i)
      EXPECT_TRUE(std::isfinite(drift.at(k, i))) << what << ": copy " << k << " drift component " << i;
  }
  for (std::size_t e = 0; e < results.step_time.numel(); ++e)
    EXPECT_GE(results.step_time.data()[e], 0) << what << ": step time " << e;
}

}  // namespace quorvant::testing
