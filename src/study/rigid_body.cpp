// Mass, centre of mass and inertia tensor of a rigid ion.

#include "study/rigid_body.hpp"

#include <cmath>

#include "numerics/constants.hpp"

namespace quorvant::study {

namespace {

// Sums the atomic masses and their moments, moves the atoms to the resulting centre, builds the
// inertia tensor there and inverts it. The order matters, since the tensor needs the shifted
// positions and these need the centre. Matrices are stored by column: element (i, j) sits at i + 3
// * j.
double& at(Mat3& a, int i, int j) { return a[static_cast<std::size_t>(i + 3 * j)]; }
double at(const Mat3& a, int i, int j) { return a[static_cast<std::size_t>(i + 3 * j)]; }

}  // namespace

Mat3 inverse_3x3(const Mat3& a, bool& singular) {
  Mat3 cof{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The cyclic indices already carry the cofactor's sign: i = 0, j = 1 gives a12 * a20 - a10 *
      // a22, so no extra sign factor is applied.
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      at(cof, i, j) = at(a, i1, j1) * at(a, i2, j2) - at(a, i1, j2) * at(a, i2, j1);
    }
  }
  const double det = at(a, 0, 0) * at(cof, 0, 0) + at(a, 0, 1) * at(cof, 0, 1) + at(a, 0, 2) * at(cof, 0, 2);
  double scale = 0;
  for (double x : a) scale = std::fmax(scale, std::fabs(x));
  // The determinant grows as the cube of the entries, so the bound is relative and works for the
  // tiny SI values of an ion's tensor. The negated comparison also makes a zero matrix or a NaN
  // determinant singular.
  singular = !(std::fabs(det) > 1e-10 * scale * scale * scale);
  Mat3 inverse{};
  if (singular) return inverse;
  // inverse(i, j) = cofactor(j, i) / det
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) at(inverse, i, j) = at(cof, j, i) / det;
  }
  return inverse;
}

RigidBody rigid_body(const std::vector<double>& masses_u, const std::vector<Vec3>& positions) {
  RigidBody body;
  double total_u = 0;
  Vec3 moment{};
  for (std::size_t i = 0; i < positions.size(); ++i) {
    total_u += masses_u[i];
    for (int c = 0; c < 3; ++c) moment[c] += masses_u[i] * positions[i][c];
  }
  body.mass = total_u * kAtomicMassUnit;
  // The mass unit cancels here, so both sums stay in u; total_u must not be zero.
  for (int c = 0; c < 3; ++c) body.centre[c] = moment[c] / total_u;
  body.shifted.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    for (int c = 0; c < 3; ++c) body.shifted[i][c] = positions[i][c] - body.centre[c];
  }
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const double m = masses_u[i] * kAtomicMassUnit;
    const Vec3 r{body.shifted[i][0] * kAngstrom, body.shifted[i][1] * kAngstrom, body.shifted[i][2] * kAngstrom};
    const double r2 = r[0] * r[0] + r[1] * r[1] + r[2] * r[2];
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) at(body.inertia, a, b) += m * ((a == b ? r2 : 0.0) - r[a] * r[b]);
    }
  }
  body.inverse = inverse_3x3(body.inertia, body.singular);
  return body;
}

}  // namespace quorvant::study
