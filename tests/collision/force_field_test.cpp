// Lennard-Jones and induced-dipole forces on one gas molecule, and the choice
// of its gas species.

#include "collision/force_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "quorvant/host.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {
namespace {

// Checks evaluate_force_field and select_gas_species against answers worked out independently in
// the tests. The force tests pass plain vectors through evaluate, which wraps them as column views
// and supplies fresh output and work storage, then compare totals and per-atom shares with closed
// forms, with numerical gradients of an energy, or with a second evaluation that must agree bit
// for bit. The views only borrow the vectors' storage, so a vector has to outlive each view made
// from it. The species test works on a ParameterRecord alone and computes no force.
ArrayView column(const std::vector<double>& v) { return ArrayView{v.data(), static_cast<std::int64_t>(v.size()), 1}; }

struct Evaluation {
  ForceTerms out;
  ForceWork work;
};

// Output and work storage are created anew on each call, so one evaluation cannot influence the
// next. The views point into the caller's vectors. Braced temporaries such as {1.0} are fine as
// arguments because they live until the full call expression ends, after the force terms have been
// computed.
ForceTerms evaluate(const std::vector<double>& P, const Vec3& x, const std::vector<double>& w,
                    const std::vector<double>& q, const std::vector<double>& A, const std::vector<double>& B,
                    double kappa) {
  // The initialisers follow the order A, B, kappa, mass. The mass is fixed at 1.0 because the
  // tests that use this helper compare force terms and never vary or read it.
  GasSpecies species{column(A), column(B), kappa, 1.0};
  ForceTerms out;
  ForceWork work;
  evaluate_force_field(P, x, column(w), column(q), species, out, work);
  return out;
}

// Row j, component c of an nat x 3 column-major array.
double row(const std::vector<double>& a, std::size_t nat, std::size_t j, std::size_t c) { return a[j + c * nat]; }

TEST(ForceField, SingleNeutralAtomGivesPureLennardJones) {
  struct Case {
    Vec3 atom, molecule;
    double A, B;
  };
  // In the first case d = (-1.5, 0.5, -2) and r^2 = 6.5, so A/r^8 is about 1.12e-3 and B/r^14
  // about 1.0e-6; F_lj[0] is then about -1.7e-3, which pulls the molecule at x = 1.5 back toward
  // the atom at 0. In the last case r^2 = 3.4e-19 and r^14 is about 5e-130, which is tiny but
  // still well inside the range of a double.
  const Case cases[] = {
      {{0, 0, 0}, {1.5, -0.5, 2.0}, 2.0, 0.5},
      {{1, 2, 3}, {1.2, 2.1, 2.7}, 0.0, 3.0},
      {{1e-10, -2e-10, 3e-10}, {4e-10, 1e-10, -1e-10}, 1e-80, 1e-150},  // metre scale
  };
  for (const Case& k : cases) {
    const std::vector<double> P(k.atom.begin(), k.atom.end());
    // The charge is zero while kappa is 7, so the zero dipole terms expected below must come from
    // the charge and not from a vanishing kappa.
    const ForceTerms out = evaluate(P, k.molecule, {1.0}, {0.0}, {k.A}, {k.B}, 7.0);
    const Vec3 d{k.atom[0] - k.molecule[0], k.atom[1] - k.molecule[1], k.atom[2] - k.molecule[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The powers are 8 and 14, one more than in the usual force law, because the result is
    // multiplied by the unnormalised vector d, whose length r cancels one power.
    const double magnitude = k.A / std::pow(r, 8) - k.B / std::pow(r, 14);
    for (std::size_t c = 0; c < 3; ++c) {
      const double expected = magnitude * d[c];
      // The tolerance is scaled by |magnitude| * r, the length of the whole force vector. A
      // component that is small beside the others is therefore not held to its own relative
      // precision.
      EXPECT_NEAR(out.F_lj[c], expected, 1e-13 * std::fabs(magnitude) * r) << "component " << c;
      // With one atom the per-atom array has a single row, so index c is directly component c, and
      // that row must equal the total exactly.
      EXPECT_EQ(out.lj_atom[c], out.F_lj[c]);
      EXPECT_EQ(out.a_dip[c], 0.0);
      EXPECT_EQ(out.dip_atom[c], 0.0);
    }
  }
}

// Three atoms around the origin, molecule positions on several sides.
const std::vector<double> kIon = {0.0, 0.0, 0.0, 1.1, 0.2, -0.3, -0.4, 0.9, 0.5};
// The last position lies among the atoms, about 0.65 from the one at the origin, while the others
// stand further out. Both the steep near range and the smoother far range are thus exercised.
const Vec3 kMolecules[] = {{2.5, 0.3, -0.2}, {-1.0, -2.2, 0.7}, {0.1, 0.4, 3.0}, {0.4, 0.5, 0.1}};

TEST(ForceField, PureR8TermAttractsAndPureR14TermRepels) {
  struct Case {
    // The dot product equals (A r^-8 - B r^-14) r^2, so with one coefficient zero its sign is the
    // sign of the remaining term: positive pulls the molecule to the atom, negative pushes it
    // away.
    double A, B, sign;  // sign of (force from atom j) . (molecule-to-atom vector)
  };
  const Case cases[] = {{1.5, 0.0, +1.0}, {0.0, 2.5, -1.0}};
  for (const Case& k : cases) {
    for (const Vec3& x : kMolecules) {
      const ForceTerms out = evaluate(kIon, x, {1.0}, {0.0}, {k.A}, {k.B}, 1.0);
      // Each atom's contribution has the same sign in a given case, so this sum cannot cancel and
      // gives a usable scale for the tolerance on the total.
      double total_along = 0.0;
      for (std::size_t j = 0; j < 3; ++j) {
        const Vec3 d{kIon[3 * j] - x[0], kIon[3 * j + 1] - x[1], kIon[3 * j + 2] - x[2]};
        double along = 0.0, cross_norm = 0.0;
        for (std::size_t c = 0; c < 3; ++c) along += row(out.lj_atom, 3, j, c) * d[c];
        // The per-atom force lies on the line to that atom.
        const Vec3 f{row(out.lj_atom, 3, j, 0), row(out.lj_atom, 3, j, 1), row(out.lj_atom, 3, j, 2)};
        // The cross product vanishes exactly when f and d are parallel. Its length divided by |f .
        // d| is the tangent of the angle between them, so the bound below limits that angle
        // whatever the size of the force.
        const Vec3 fxd{f[1] * d[2] - f[2] * d[1], f[2] * d[0] - f[0] * d[2], f[0] * d[1] - f[1] * d[0]};
        for (double v : fxd) cross_norm += v * v;
        EXPECT_GT(along * k.sign, 0.0) << "atom " << j;
        EXPECT_LE(std::sqrt(cross_norm), 1e-12 * std::fabs(along));
        total_along += along;
      }
      // The total is the sum of the per-atom rows.
      for (std::size_t c = 0; c < 3; ++c) {
        const double sum = row(out.lj_atom, 3, 0, c) + row(out.lj_atom, 3, 1, c) + row(out.lj_atom, 3, 2, c);
        EXPECT_NEAR(out.F_lj[c], sum, 1e-12 * std::fabs(total_along));
      }
    }
  }
}

// The dipole term is quadratic in the charges, and changing a sign is exact in floating point. The
// two evaluations are therefore compared with EXPECT_EQ and no tolerance.
TEST(ForceField, DipoleTermIsEvenInTheCharges) {
  const std::vector<double> q = {0.4, -0.7, 0.25};
  const std::vector<double> minus_q = {-0.4, 0.7, -0.25};
  for (const Vec3& x : kMolecules) {
    const ForceTerms plus = evaluate(kIon, x, {1.0}, q, {1.0}, {0.1}, 3.0);
    const ForceTerms minus = evaluate(kIon, x, {1.0}, minus_q, {1.0}, {0.1}, 3.0);
    // Guards against a trivial pass: two zero vectors would also be equal.
    EXPECT_GT(std::fabs(plus.a_dip[0]) + std::fabs(plus.a_dip[1]) + std::fabs(plus.a_dip[2]), 0.0);
    EXPECT_EQ(plus.a_dip, minus.a_dip);
    EXPECT_EQ(plus.dip_atom, minus.dip_atom);
    EXPECT_EQ(plus.F_lj, minus.F_lj);
  }
}

// Field-like sum of the charges seen from x: G = sum_j q_j (P_j - x) / r_j^3.
Vec3 charge_field(const std::vector<double>& P, const std::vector<double>& q, const Vec3& x) {
  Vec3 G{};
  for (std::size_t j = 0; j < q.size(); ++j) {
    const Vec3 d{P[3 * j] - x[0], P[3 * j + 1] - x[1], P[3 * j + 2] - x[2]};
    const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The vector d is not normalised, so the inverse-square law appears with r cubed in the
    // denominator.
    for (std::size_t c = 0; c < 3; ++c) G[c] += q[j] * d[c] / (r * r * r);
  }
  return G;
}

// Leaves out kappa, so a caller has to multiply the gradient of this value by kappa before
// comparing it with a_dip.
double half_field_square(const std::vector<double>& P, const std::vector<double>& q, const Vec3& x) {
  const Vec3 G = charge_field(P, q, x);
  return 0.5 * (G[0] * G[0] + G[1] * G[1] + G[2] * G[2]);
}

// Serves as the scale of a vector in relative tolerances, so that a component near zero is judged
// against the largest one. fmax drops a NaN when its other argument is a number, so a single NaN
// component does not show up here; the comparison of that component still fails.
double largest_magnitude(const Vec3& v) {
  return std::fmax(std::fabs(v[0]), std::fmax(std::fabs(v[1]), std::fabs(v[2])));
}

// grad f at x by central differences of the given step.
template <typename Function>
Vec3 central_gradient(const Function& f, const Vec3& x, double step) {
  Vec3 gradient{};
  for (std::size_t c = 0; c < 3; ++c) {
    // Both points start again from x for each component, so just one coordinate is displaced at a
    // time.
    Vec3 up = x, down = x;
    up[c] += step;
    down[c] -= step;
    // The symmetric difference cancels the first-order error, leaving one that falls with step
    // squared. A much smaller step is no gain, because the rounding error of f(up) - f(down) is
    // divided by 2 * step.
    gradient[c] = (f(up) - f(down)) / (2 * step);
  }
  return gradient;
}

// The dipole acceleration is a_dip = +kappa * grad_x(|G|^2 / 2), i.e. minus the
// gradient of the induced-dipole energy U = -(kappa/2) |G|^2: a polarisable
// molecule (kappa > 0) is drawn toward stronger field.
TEST(ForceField, DipoleAccelerationIsTheGradientOfTheInducedDipoleEnergy) {
  const std::vector<double> q = {0.6, -0.35, 0.8};
  const double kappa = 2.5;
  const double step = 1e-5;
  for (const Vec3& x : kMolecules) {
    // Zero A and B remove the Lennard-Jones part, and kappa enters only here and as the factor on
    // the numerical gradient.
    const ForceTerms out = evaluate(kIon, x, {1.0}, q, {0.0}, {0.0}, kappa);
    const double scale = largest_magnitude(out.a_dip);
    ASSERT_GT(scale, 0.0);
    const Vec3 gradient = central_gradient([&](const Vec3& at) { return half_field_square(kIon, q, at); }, x, step);
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_NEAR(out.a_dip[c], kappa * gradient[c], 1e-6 * scale) << "component " << c;
      const double share_sum = row(out.dip_atom, 3, 0, c) + row(out.dip_atom, 3, 1, c) + row(out.dip_atom, 3, 2, c);
      // The per-atom shares must add up to the acceleration. This is a sum within one evaluation,
      // so it is held to 1e-12, far tighter than the 1e-6 allowed for the finite differences.
      EXPECT_NEAR(share_sum, out.a_dip[c], 1e-12 * scale);
    }
  }
}

// The Lennard-Jones energy of the molecule at x: each atom j contributes
// B_j / (12 r^12) - A_j / (6 r^6), so that its force on the molecule,
// -grad_x, is (A_j r^-8 - B_j r^-14) (P_j - x).
double lennard_jones_energy(const std::vector<double>& P, const std::vector<double>& A, const std::vector<double>& B,
                            const Vec3& x) {
  double U = 0.0;
  // The loop length comes from A, so this helper needs one A and one B for each atom. It does not
  // spread a single value over the atoms as evaluate_force_field does.
  for (std::size_t j = 0; j < A.size(); ++j) {
    const Vec3 d{P[3 * j] - x[0], P[3 * j + 1] - x[1], P[3 * j + 2] - x[2]};
    const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const double r6 = r2 * r2 * r2;
    // The divisors 12 and 6 cancel the exponents brought down by differentiation. With A = 0, B =
    // 12 and r = 1 the energy is 1 and the repulsive force is 12, which is B r^-13.
    U += B[j] / (12 * r6 * r6) - A[j] / (6 * r6);
  }
  return U;
}

// Five atoms (two paired lanes and one left over) with their own
// coefficients, at distances where the r^-8 and the r^-14 terms both count.
TEST(ForceField, LennardJonesForceIsMinusTheGradientOfTheLennardJonesEnergy) {
  // The first three atoms are those of kIon; two more follow. Different coefficients for each atom
  // make a mix-up between atoms visible in the total.
  const std::vector<double> P = {0.0, 0.0, 0.0, 1.1, 0.2, -0.3, -0.4, 0.9, 0.5, 0.6, -0.8, 0.9, -1.2, -0.3, -0.6};
  const std::vector<double> A = {1.5, 0.8, 2.2, 1.1, 0.4};
  const std::vector<double> B = {0.9, 2.5, 0.3, 1.7, 3.1};
  const double step = 1e-6;
  for (const Vec3& x : kMolecules) {
    const ForceTerms out = evaluate(P, x, {1.0}, {0.0}, A, B, 1.0);
    const double scale = largest_magnitude(out.F_lj);
    ASSERT_GT(scale, 0.0);
    const Vec3 gradient = central_gradient([&](const Vec3& at) { return lennard_jones_energy(P, A, B, at); }, x, step);
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_NEAR(out.F_lj[c], -gradient[c], 1e-6 * scale) << "molecule at " << x[0] << ", component " << c;
  }
}

TEST(ForceField, SingleValueCoefficientsActOnEveryAtom) {
  const Vec3 x{2.0, -0.5, 1.0};
  const ForceTerms reference =
      evaluate(kIon, x, {1.0, 1.0, 1.0}, {0.3, 0.3, 0.3}, {1.2, 1.2, 1.2}, {0.4, 0.4, 0.4}, 1.7);
  struct Case {
    std::vector<double> w, q, A, B;
  };
  // The first four cases shorten one argument each, which shows which one is spread wrongly if a
  // case fails; the last shortens all four together. The arithmetic sees the same numbers as the
  // reference, hence the exact comparisons.
  const Case cases[] = {
      {{1.0}, {0.3, 0.3, 0.3}, {1.2, 1.2, 1.2}, {0.4, 0.4, 0.4}},
      {{1.0, 1.0, 1.0}, {0.3}, {1.2, 1.2, 1.2}, {0.4, 0.4, 0.4}},
      {{1.0, 1.0, 1.0}, {0.3, 0.3, 0.3}, {1.2}, {0.4, 0.4, 0.4}},
      {{1.0, 1.0, 1.0}, {0.3, 0.3, 0.3}, {1.2, 1.2, 1.2}, {0.4}},
      {{1.0}, {0.3}, {1.2}, {0.4}},
  };
  for (const Case& k : cases) {
    const ForceTerms out = evaluate(kIon, x, k.w, k.q, k.A, k.B, 1.7);
    EXPECT_EQ(out.F_lj, reference.F_lj);
    EXPECT_EQ(out.a_dip, reference.a_dip);
    EXPECT_EQ(out.lj_atom, reference.lj_atom);
    EXPECT_EQ(out.dip_atom, reference.dip_atom);
  }
}

// Runs three atoms, then one, then three through the same output and work objects. Each result
// must equal one from fresh storage, so neither left-over rows nor a stale size may survive a
// shrink or a growth.
TEST(ForceField, ReusedWorkFollowsAChangeOfAtomCount) {
  const Vec3 x{2.0, -0.5, 1.0};
  const std::vector<double> one_atom(kIon.begin(), kIon.begin() + 3);
  const ForceTerms fresh_one = evaluate(one_atom, x, {1.0}, {0.3}, {1.2}, {0.4}, 1.7);
  const ForceTerms fresh_three = evaluate(kIon, x, {1.0}, {0.3}, {1.2}, {0.4}, 1.7);
  const std::vector<double> w{1.0}, q{0.3}, A{1.2}, B{0.4};
  const GasSpecies species{column(A), column(B), 1.7, 1.0};
  ForceTerms out;
  ForceWork work;
  evaluate_force_field(kIon, x, column(w), column(q), species, out, work);
  evaluate_force_field(one_atom, x, column(w), column(q), species, out, work);
  EXPECT_EQ(out.lj_atom, fresh_one.lj_atom);
  EXPECT_EQ(out.a_dip, fresh_one.a_dip);
  evaluate_force_field(kIon, x, column(w), column(q), species, out, work);
  EXPECT_EQ(out.dip_atom, fresh_three.dip_atom);
  EXPECT_EQ(out.F_lj, fresh_three.F_lj);
}

TEST(ForceField, CoefficientVectorOfWrongLengthIsAHostError) {
  const Vec3 x{2.0, -0.5, 1.0};
  // A length of two matches neither the single shared value nor the three atoms of kIon.
  const std::vector<double> two = {1.0, 1.0};
  struct Case {
    int which;  // 0 w, 1 q, 2 A, 3 B
    const char* name;
  };
  const Case cases[] = {{0, "atom_ones"}, {1, "charge_value"}, {2, "firstfactor"}, {3, "secondfactor"}};
  for (const Case& k : cases) {
    // The other three arguments keep the accepted length of one, so the error can only concern the
    // argument under test.
    std::vector<std::vector<double>> args(4, std::vector<double>{1.0});
    args[k.which] = two;
    try {
      evaluate(kIon, x, args[0], args[1], args[2], args[3], 1.0);
      // ADD_FAILURE records the failure without leaving the test, so the remaining cases still
      // run.
      ADD_FAILURE() << "no error for " << k.name;
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), "quorvant:forceFieldSize");
      EXPECT_NE(std::string(error.what()).find(k.name), std::string::npos) << error.what();
    }
  }
}

TEST(ForceField, SpeciesFollowsMixtureAndParticleNumber) {
  // Each coefficient has its own vector, so its data address alone tells which one was selected.
  const std::vector<double> A1{1}, B1{2}, A2{3}, B2{4}, masses{5e-26, 6e-26};
  ParameterRecord params;
  params.firstfactor = column(A1);
  params.secondfactor = column(B1);
  params.firstfactorb = column(A2);
  params.secondfactorb = column(B2);
  params.Force_const = 10.0;
  params.Force_constb = 20.0;
  params.mg = 4.6e-26;
  params.m = column(masses);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double mixture, ninteger;
    std::int64_t i;
    bool second;
  };
  // The second set is expected only if mixture equals 1 and the one-based i is at most ninteger.
  // With ninteger 5.7, molecule 5 qualifies and molecule 6 does not, so the value is not rounded
  // up. A NaN in either parameter makes the comparison false and leads to the first set, as does a
  // mixture of 0.999 or 2.
  const Case cases[] = {
      {1, 5, 1, true},       {1, 5, 5, true},   {1, 5, 6, false},   {1, 0, 1, false},
      {1, 1e9, 40000, true}, {0, 5, 1, false},  {2, 5, 1, false},   {nan, 5, 1, false},
      {1, nan, 1, false},    {1, 5.7, 5, true}, {1, 5.7, 6, false}, {0.999, 5, 1, false},
  };
  for (const Case& k : cases) {
    params.mixture = k.mixture;
    params.ninteger = k.ninteger;
    const GasSpecies s = select_gas_species(params, k.i);
    SCOPED_TRACE(::testing::Message() << "mixture " << k.mixture << " ninteger " << k.ninteger << " i " << k.i);
    // Compares addresses and not values: the selected species must refer to the storage of the
    // parameter record, which therefore has to stay alive while the species is in use.
    EXPECT_EQ(s.A.data, k.second ? A2.data() : A1.data());
    EXPECT_EQ(s.B.data, k.second ? B2.data() : B1.data());
    EXPECT_EQ(s.kappa, k.second ? 20.0 : 10.0);
    // For the second set the mass is the first element of m, 5e-26; the 6e-26 behind it must not
    // be picked. Otherwise the mass is mg.
    EXPECT_EQ(s.mass, k.second ? 5e-26 : 4.6e-26);
  }
}

}  // namespace
}  // namespace quorvant
