// Exact ion / gas-particle contact times: the contact quartic of every
// overlapping particle, nearest first, solved through its companion matrix.

#include "flight/contact_time.hpp"

#include <lapacke.h>
#include <lapacke_utils.h>

#include <cmath>
#include <limits>

#include "motion/copy_state.hpp"
#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"

namespace quorvant {
namespace {

constexpr int kMaxCoefficients = 5;
constexpr int kMaxDegree = kMaxCoefficients - 1;

// Workspace of the eigenvalue driver: more than its optimum for a 4 x 4
// matrix (at least 2d is required), so that nothing is allocated per call.
constexpr int kEigenWork = 256;

// Eigenvalues of the d x d column-major matrix a (balanced nonsymmetric
// driver, no eigenvectors, no condition numbers). NaN when the driver
// rejects its arguments. This is LAPACKE_dgeevx with its argument check
// (a matrix holding NaN is rejected as argument 7) and fixed workspace. The
// check is made whatever LAPACKE_NANCHECK in the environment says: given a
// NaN, the reference LAPACK's balancing reports an error that ends the
// whole process.
void companion_eigenvalues(double* a, int d, double* re, double* im) {
  lapack_int ilo = 0;
  lapack_int ihi = 0;
  double scale[kMaxDegree];
  double abnrm = 0;
  double rconde[kMaxDegree];
  double rcondv[kMaxDegree];
  double vl[1];
  double vr[1];
  double work[kEigenWork];
  lapack_int iwork[2 * kMaxDegree];
  lapack_int status = -7;
  if (!LAPACKE_dge_nancheck(LAPACK_COL_MAJOR, d, d, a, d)) {
    status = LAPACKE_dgeevx_work(LAPACK_COL_MAJOR, 'B', 'N', 'N', 'N', d, a, d, re, im, vl, 1, vr, 1, &ilo, &ihi, scale,
                                 &abnrm, rconde, rcondv, work, kEigenWork, iwork);
  }
  if (status < 0) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < d; ++k) {
      re[k] = nan;
      im[k] = nan;
    }
  }
}

}  // namespace

int polynomial_roots(const double* p, int n, double* re, double* im) {
  if (n > kMaxCoefficients) n = kMaxCoefficients;
  int first = 0;
  while (first < n && p[first] == 0) ++first;
  if (first == n) return 0;
  int last = n - 1;
  while (p[last] == 0) --last;

  // Every trailing zero coefficient is a root at 0.
  int roots = 0;
  for (int k = last + 1; k < n; ++k) {
    re[roots] = 0;
    im[roots] = 0;
    ++roots;
  }

  // Drop leading coefficients while some ratio to the leading one overflows.
  for (;;) {
    bool infinite_ratio = false;
    for (int k = first + 1; k <= last && !infinite_ratio; ++k) infinite_ratio = std::isinf(p[k] / p[first]);
    if (!infinite_ratio) break;
    ++first;
  }

  const int d = last - first;
  if (d < 1) return roots;
  double companion[kMaxDegree * kMaxDegree] = {};
  for (int c = 0; c < d; ++c) companion[c * d] = -(p[first + 1 + c] / p[first]);
  for (int r = 1; r < d; ++r) companion[r + (r - 1) * d] = 1;
  if (d == 1) {
    re[roots] = companion[0];
    im[roots] = 0;
  } else {
    companion_eigenvalues(companion, d, re + roots, im + roots);
  }
  return roots + d;
}

double earliest_contact_time(const Vec3& ion_pos, const Vec3& ion_vel, const std::vector<double>& gas_pos,
                             const std::vector<double>& gas_vel, double contact_sq, double* d2, std::int64_t N,
                             double b, double count, double& partner, HostServices& host) {
  double t_min = kSubStep;
  const std::int64_t iterations = static_cast<std::int64_t>(count);
  for (std::int64_t l = 1; l <= iterations; ++l) {
    const std::int64_t g = min_position(d2, N);
    if (l == 1) partner = static_cast<double>(g);
    if (!(d2[g - 1] < 0)) {
      // Every overlapping particle has been handled.
      host_check_interrupt(host);
      break;
    }
    const std::size_t j = static_cast<std::size_t>(g - 1);
    const double sx = gas_component(gas_pos, 0, j) - ion_pos[0];
    const double sy = gas_component(gas_pos, 1, j) - ion_pos[1];
    const double sz = gas_component(gas_pos, 2, j) - ion_pos[2];
    const double qx = gas_component(gas_vel, 0, j) - ion_vel[0];
    const double qy = gas_component(gas_vel, 1, j) - ion_vel[1];
    const double qz = gas_component(gas_vel, 2, j) - ion_vel[2];
    // |S + Q t + b t^2 e_x|^2 - D^2, highest power first.
    const double coefficients[kMaxCoefficients] = {
        b * b,
        2 * b * qx,
        (qx * qx + qy * qy + qz * qz) + 2 * b * sx,
        2 * ((sx * qx + sy * qy) + sz * qz),
        (sx * sx + sy * sy + sz * sz) - contact_sq,
    };
    double re[kMaxDegree];
    double im[kMaxDegree];
    const int roots = polynomial_roots(coefficients, kMaxCoefficients, re, im);
    bool found = false;
    double t = 0;
    for (int r = 0; r < roots; ++r) {
      if (im[r] == 0 && re[r] > 0 && (!found || re[r] < t)) {
        t = re[r];
        found = true;
      }
    }
    if (found && t <= t_min) {
      partner = static_cast<double>(g);
      t_min = t;
    }
    d2[g - 1] = kHandledOverlap;
    host_check_interrupt(host);
  }
  return t_min;
}

}  // namespace quorvant
