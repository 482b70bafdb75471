// The force field cut off at R against the exact one: the same outputs where
// every cell is near, the Lennard-Jones term of the atoms within R only, the
// far cells' dipole term within the error bound of docs/force_cutoff.md, the
// body-frame form equal to the space-frame one turned, and the inputs it
// refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "collision/force_cutoff.hpp"
#include "collision/force_field.hpp"
#include "collision/torque.hpp"
#include "motion/rotation.hpp"
#include "quorvant/host.hpp"

namespace quorvant {
namespace {

constexpr double kA = 1e-10;

ArrayView column(const std::vector<double>& v) { return ArrayView{v.data(), static_cast<std::int64_t>(v.size()), 1}; }

// A blob of n atoms on a 1.5 A lattice (every third one carbon-like), the
// charge spread evenly unless `charges` is given.
struct Ion {
  std::vector<double> atoms, w, q, A, B;
  GasSpecies species;

  explicit Ion(int n, std::vector<double> charges = {}) {
    int side = 1;
    while (side * side * side < 2 * n) ++side;
    std::vector<std::array<double, 3>> sites;
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j)
        for (int k = 0; k < side; ++k)
          sites.push_back({i - (side - 1) / 2.0, j - (side - 1) / 2.0, k - (side - 1) / 2.0});
    std::stable_sort(sites.begin(), sites.end(), [](const auto& a, const auto& b) {
      return a[0] * a[0] + a[1] * a[1] + a[2] * a[2] < b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    });
    for (int a = 0; a < n; ++a) {
      for (double c : sites[a]) atoms.push_back(1.5 * kA * c + 0.01 * kA * ((a * 7) % 5));
      A.push_back(a % 3 == 0 ? 2.6e-77 : 1.0e-77);
      B.push_back(a % 3 == 0 ? 1.5e-136 : 0.4e-136);
    }
    w.assign(static_cast<std::size_t>(n), 1.0);
    q = charges.empty() ? std::vector<double>(static_cast<std::size_t>(n), 1.0 / n) : charges;
    species = GasSpecies{column(A), column(B), 1.1e-30, 6.6e-27};
  }
  ArrayView wv() const { return column(w); }
  ArrayView qv() const { return column(q); }
};

double norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void expect_close(const Vec3& got, const Vec3& want, double rel, const std::string& where) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], rel * norm(want)) << where << " component " << k;
}

TEST(ForceCutoff, EveryCellNearGivesTheExactField) {
  // The molecule inside a 50-atom ion and R beyond every distance: no cell is
  // far and no atom is cut, so only the order of the sums differs.
  for (const bool mixed : {false, true}) {
    std::vector<double> charges;
    if (mixed)
      for (int j = 0; j < 50; ++j) charges.push_back(j % 3 == 0 ? 0.4 : -0.2 + 0.5 / 50);
    const Ion ion(50, charges);
    const CutoffGrid grid = build_cutoff_grid(ion.atoms, ion.qv(), 40 * kA);
    for (const Vec3 x : {Vec3{0.3 * kA, -0.2 * kA, 0.7 * kA}, Vec3{4 * kA, 1 * kA, -2 * kA}}) {
      ForceTerms exact, cut;
      ForceWork w1, w2;
      evaluate_force_field(ion.atoms, x, ion.wv(), ion.qv(), ion.species, exact, w1);
      evaluate_force_field_cutoff(grid, ion.atoms, x, ion.wv(), ion.qv(), ion.species, cut, w2);
      const std::string where = mixed ? "mixed charges" : "even charges";
      expect_close(cut.F_lj, exact.F_lj, 1e-12, where + " F_lj");
      expect_close(cut.a_dip, exact.a_dip, 1e-12, where + " a_dip");
      ASSERT_EQ(cut.lj_atom.size(), exact.lj_atom.size());
      for (std::size_t i = 0; i < exact.lj_atom.size(); ++i) {
        EXPECT_NEAR(cut.lj_atom[i], exact.lj_atom[i], 1e-12 * std::abs(exact.lj_atom[i])) << where << " lj " << i;
        EXPECT_NEAR(cut.dip_atom[i], exact.dip_atom[i], 1e-10 * norm(exact.a_dip)) << where << " dip " << i;
      }
    }
  }
}

TEST(ForceCutoff, CutsTheLennardJonesTermAtRAndBoundsTheFarCellsError) {
  // A 200-atom ion, the molecule from just outside it to far beyond: the
  // Lennard-Jones force is exactly that of the atoms within R (the exact
  // field with the others' coefficients zeroed), and the dipole acceleration
  // is within the stated bound of the exact one.
  const Ion ion(200);
  for (const double R : {8 * kA, 12 * kA}) {
    const CutoffGrid grid = build_cutoff_grid(ion.atoms, ion.qv(), R);
    for (const double r : {10 * kA, 14 * kA, 20 * kA, 30 * kA}) {
      const Vec3 x{r * 0.48, -r * 0.6, r * 0.64};
      std::vector<double> A = ion.A, B = ion.B;
      for (std::size_t j = 0; j < A.size(); ++j) {
        const Vec3 d{ion.atoms[3 * j] - x[0], ion.atoms[3 * j + 1] - x[1], ion.atoms[3 * j + 2] - x[2]};
        if (norm(d) >= R) A[j] = B[j] = 0;
      }
      const GasSpecies within{column(A), column(B), ion.species.kappa, ion.species.mass};
      ForceTerms exact, lj_within, cut;
      ForceWork w1, w2, w3;
      evaluate_force_field(ion.atoms, x, ion.wv(), ion.qv(), ion.species, exact, w1);
      evaluate_force_field(ion.atoms, x, ion.wv(), ion.qv(), within, lj_within, w2);
      evaluate_force_field_cutoff(grid, ion.atoms, x, ion.wv(), ion.qv(), ion.species, cut, w3);
      const std::string where = "R " + std::to_string(R / kA) + " A, r " + std::to_string(r / kA) + " A";
      expect_close(cut.F_lj, lj_within.F_lj, 1e-12, where + " F_lj");
      // The far cells' share of the field is second order in rho / d
      // (docs/force_cutoff.md); on this ion the error stays near 0.2%.
      const double error =
          norm(Vec3{cut.a_dip[0] - exact.a_dip[0], cut.a_dip[1] - exact.a_dip[1], cut.a_dip[2] - exact.a_dip[2]}) /
          norm(exact.a_dip);
      EXPECT_LT(error, 5e-3) << where;
    }
  }
}

TEST(ForceCutoff, BodyFrameFormIsTheSpaceFrameOneTurned) {
  const Ion ion(200);
  const CutoffGrid grid = build_cutoff_grid(ion.atoms, ion.qv(), 10 * kA);
  const Quat q = normalised({0.8, 0.3, -0.4, 0.35});
  const Mat3 r = rotation_matrix(q);
  std::vector<double> space(ion.atoms.size());
  for (std::size_t j = 0; j < space.size() / 3; ++j) {
    const Vec3 t = mat3_times(r, {ion.atoms[3 * j], ion.atoms[3 * j + 1], ion.atoms[3 * j + 2]});
    for (int k = 0; k < 3; ++k) space[3 * j + k] = t[k];
  }
  const Mat3 r_t = {r[0], r[3], r[6], r[1], r[4], r[7], r[2], r[5], r[8]};
  for (const double d : {6.0, 11.0, 25.0}) {
    const Vec3 x{d * kA * 0.36, d * kA * 0.48, -d * kA * 0.8};
    ForceTerms spaced;
    ForceWork w1, w2;
    // The space-frame form of the same cells on the turned atoms (a cell's
    // membership does not depend on the orientation).
    evaluate_force_field_cutoff(grid, space, x, ion.wv(), ion.qv(), ion.species, spaced, w1);
    std::vector<double> no_join(space.size(), 0.0), terms;
    const Vec3 tau = gas_torque(spaced.lj_atom, spaced.dip_atom, ion.species.mass, no_join, no_join, space, terms);
    BodyFrameForces body;
    cutoff_forces_in_body_frame(grid, ion.atoms, mat3_times(r_t, x), ion.qv(), ion.species, ion.species.mass, body, w2);
    const std::string where = "d " + std::to_string(d) + " A";
    expect_close(mat3_times(r, body.F_lj), spaced.F_lj, 1e-10, where + " F_lj");
    expect_close(mat3_times(r, body.a_dip), spaced.a_dip, 1e-10, where + " a_dip");
    expect_close(mat3_times(r, body.tau), tau, 1e-9, where + " torque");
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < space.size() / 3; ++j)
      nearest = std::min(nearest, norm({space[3 * j] - x[0], space[3 * j + 1] - x[1], space[3 * j + 2] - x[2]}));
    EXPECT_LE(body.nearest, nearest * (1 + 1e-12)) << where;
    EXPECT_GE(body.nearest, 0.7 * nearest) << where;
  }
}

TEST(ForceCutoff, SpecialValuesAndTheSameBitsEveryCall) {
  // The molecule on an atom (a zero distance), at infinity and at NaN: the
  // outputs are what the arithmetic gives, without a crash, and a second call
  // gives the same bits.
  const Ion ion(50);
  const CutoffGrid grid = build_cutoff_grid(ion.atoms, ion.qv(), 6 * kA);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const Vec3 places[] = {{ion.atoms[0], ion.atoms[1], ion.atoms[2]}, {inf, 0, 0}, {nan, 0, 0}, {3 * kA, -2 * kA, kA}};
  for (const Vec3& x : places) {
    ForceTerms a, b;
    ForceWork w1, w2;
    evaluate_force_field_cutoff(grid, ion.atoms, x, ion.wv(), ion.qv(), ion.species, a, w1);
    evaluate_force_field_cutoff(grid, ion.atoms, x, ion.wv(), ion.qv(), ion.species, b, w2);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(std::memcmp(&a.F_lj[k], &b.F_lj[k], sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&a.a_dip[k], &b.a_dip[k], sizeof(double)), 0);
    }
  }
  ForceTerms on_atom;
  ForceWork work;
  evaluate_force_field_cutoff(grid, ion.atoms, places[0], ion.wv(), ion.qv(), ion.species, on_atom, work);
  EXPECT_FALSE(std::isfinite(on_atom.F_lj[0]) && std::isfinite(on_atom.F_lj[1]) && std::isfinite(on_atom.F_lj[2]));
}

TEST(ForceCutoff, RefusesBadRadiiAtomsAndCharges) {
  const Ion ion(8);
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (const double R : {0.0, -1e-10, inf, nan}) {
    try {
      build_cutoff_grid(ion.atoms, ion.qv(), R);
      ADD_FAILURE() << "radius " << R << " accepted";
    } catch (const HostError& e) {
      EXPECT_EQ(e.identifier(), "quorvant:forceCutoff");
      EXPECT_NE(std::string(e.what()).find("cut-off radius"), std::string::npos) << e.what();
    }
  }
  std::vector<double> atoms = ion.atoms;
  atoms[4] = nan;
  EXPECT_THROW(build_cutoff_grid(atoms, ion.qv(), 1e-9), HostError);
  std::vector<double> q = ion.q;
  q[2] = inf;
  EXPECT_THROW(build_cutoff_grid(ion.atoms, column(q), 1e-9), HostError);
  const std::vector<double> two{1.0, 2.0};
  EXPECT_THROW(build_cutoff_grid(ion.atoms, column(two), 1e-9), HostError);
}

}  // namespace
}  // namespace quorvant
