#pragma once
// The C/H clusters of the size benchmarks in code, as bench/ch_cluster.py
// writes them (the jitter aside): the sites of a cubic lattice 1.5 A apart
// nearest to the centre, every third atom carbon.

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

namespace quorvant::bench {

struct ClusterAtom {
  bool carbon = false;
  double x = 0, y = 0, z = 0;  // A
};

inline std::vector<ClusterAtom> ch_cluster(std::int64_t n) {
  std::int64_t side = 1;
  while (side * side * side < 2 * n) ++side;
  const double half = static_cast<double>(side - 1) / 2;
  std::vector<std::array<double, 3>> sites;
  for (std::int64_t i = 0; i < side; ++i)
    for (std::int64_t j = 0; j < side; ++j)
      for (std::int64_t k = 0; k < side; ++k)
        sites.push_back({static_cast<double>(i) - half, static_cast<double>(j) - half, static_cast<double>(k) - half});
  std::stable_sort(sites.begin(), sites.end(), [](const auto& a, const auto& b) {
    const double ra = a[0] * a[0] + a[1] * a[1] + a[2] * a[2], rb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    return std::tie(ra, a) < std::tie(rb, b);
  });
  std::vector<ClusterAtom> atoms;
  for (std::int64_t a = 0; a < n; ++a)
    atoms.push_back({a % 3 == 0, 1.5 * sites[a][0], 1.5 * sites[a][1], 1.5 * sites[a][2]});
  return atoms;
}

}  // namespace quorvant::bench
