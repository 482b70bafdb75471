// One force-field evaluation of a C/H cluster of 8 to 1000 atoms (charge
// 1 e spread evenly, helium-like Lennard-Jones coefficients), exact and cut
// off at 8 and 12 A, with the molecule at 64 places spread evenly in distance
// from 3 A outside the cluster to 30 A beyond it, as an encounter passes
// through them. The second argument is the cut-off in A (0: the exact field).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/support/ch_cluster.hpp"
#include "collision/force_cutoff.hpp"
#include "collision/force_field.hpp"
#include "numerics/constants.hpp"

namespace {

using quorvant::ArrayView;
using quorvant::Vec3;

ArrayView column(const std::vector<double>& v) { return ArrayView{v.data(), static_cast<std::int64_t>(v.size()), 1}; }

void BM_ForceFieldBySize(benchmark::State& state) {
  const std::int64_t nat = state.range(0);
  const double cutoff = static_cast<double>(state.range(1)) * quorvant::kAngstrom;
  std::vector<double> P;
  double extent = 0;
  for (const auto& a : quorvant::bench::ch_cluster(nat)) {
    for (double c : {a.x, a.y, a.z}) P.push_back(c * quorvant::kAngstrom);
    extent = std::max(extent, std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z) * quorvant::kAngstrom);
  }
  std::vector<double> w(static_cast<std::size_t>(nat), 1.0), q(w.size(), 1.0 / static_cast<double>(nat));
  std::vector<double> A(w.size()), B(w.size());
  const auto atoms = quorvant::bench::ch_cluster(nat);
  for (std::size_t j = 0; j < w.size(); ++j) {
    A[j] = atoms[j].carbon ? 2.6e-77 : 1.0e-77;
    B[j] = atoms[j].carbon ? 1.5e-136 : 0.4e-136;
  }
  const quorvant::GasSpecies species{column(A), column(B), 1.1e-30, 6.6e-27};
  std::vector<Vec3> places;
  for (int i = 0; i < 64; ++i) {
    const double r = extent + 3e-10 + (27e-10 * i) / 63;
    const double z = 2 * ((i * 37) % 64) / 63.0 - 1, phi = 2.399963 * i;
    const double rho = std::sqrt(1 - z * z);
    places.push_back({r * rho * std::cos(phi), r * rho * std::sin(phi), r * z});
  }
  quorvant::CutoffGrid grid;
  if (cutoff > 0) grid = quorvant::build_cutoff_grid(P, column(q), cutoff);
  quorvant::ForceTerms out;
  quorvant::ForceWork work;
  std::size_t i = 0;
  for (auto _ : state) {
    if (grid.active())
      quorvant::evaluate_force_field_cutoff(grid, P, places[i], column(w), column(q), species, out, work);
    else
      quorvant::evaluate_force_field(P, places[i], column(w), column(q), species, out, work);
    i = (i + 1) % places.size();
    benchmark::DoNotOptimize(out.a_dip);
    benchmark::DoNotOptimize(out.F_lj);
    benchmark::ClobberMemory();
  }
  // The share of the cells taken from their charges, over the 64 places.
  if (grid.active()) {
    double far = 0;
    for (const Vec3& x : places) {
      quorvant::evaluate_force_field_cutoff(grid, P, x, column(w), column(q), species, out, work);
      for (std::int64_t c = 0; c < grid.cells(); ++c) far += work.cell_terms[6 * c + 5];
    }
    state.counters["far_cells"] = far / static_cast<double>(places.size() * grid.cells());
    state.counters["cells"] = static_cast<double>(grid.cells());
  }
  state.counters["ns_per_atom"] = benchmark::Counter(static_cast<double>(state.iterations() * nat),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ForceFieldBySize)->ArgsProduct({{8, 50, 200, 1000}, {0, 8, 12}});

}  // namespace

BENCHMARK_MAIN();
