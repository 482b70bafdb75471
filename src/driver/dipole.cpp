// The ion's dipole moment in debye, from the atom charges (column 5 of the
// atom table) and the atom coordinates (columns 1 to 3, angstrom).

#include <cstdint>
#include <vector>

#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

DipoleMoment compute_dipole(const ArrayView& DATA_atomsr) {
  if (DATA_atomsr.cols < 5 && DATA_atomsr.rows > 0) {
    host_raise_error(kBadInputIdentifier, "Quorvant: input 'DATA_atomsr' must have at least 5 columns");
  }
  const std::int64_t nat = DATA_atomsr.rows;
  const std::int64_t ld = nat > 0 ? nat : 1;
  // Column 5 holds the charges q; columns 1..3 form the nat x 3 matrix P.
  const double* q = DATA_atomsr.data + 4 * nat;
  const double* P = DATA_atomsr.data;

  DipoleMoment result;

  // D1 = q' P (1 x 3).
  double d1[3] = {0, 0, 0};
  matrix_product(true, false, 1, 3, nat, q, ld, P, ld, d1, 1);
  for (int j = 0; j < 3; ++j) result.d1_debye[j] = ((d1[j] * kAngstrom) * kElementaryCharge) / kDebye;

  // G = [q q q]' P (3 x 3); every row equals q' P.
  std::vector<double> qqq(static_cast<std::size_t>(3 * nat));
  for (int c = 0; c < 3; ++c)
    for (std::int64_t i = 0; i < nat; ++i) qqq[static_cast<std::size_t>(i + c * nat)] = q[i];
  double G[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  matrix_product(true, false, 3, 3, nat, qqq.data(), ld, P, ld, G, 3);

  const double Q = blocked_sum(q, nat);
  double d2[3];
  for (int j = 0; j < 3; ++j) {
    const double S = G[0 + 3 * j] + G[1 + 3 * j] + G[2 + 3 * j];
    const double w = (S / 3) / Q;
    d2[j] = (((w * kAngstrom) * Q) * kElementaryCharge) / kDebye;
    result.d2_debye[j] = d2[j];
  }
  result.d2_norm = scaled_norm3(d2);
  return result;
}

}  // namespace quorvant

namespace quorvant {

void print_dipole(const DipoleMoment& dipole, HostServices& host) {
  host_print(host, "Dipole moment value is given by %f Debyes \n", dipole.d2_norm);
  host_print(host, "Dipole moment vector value is given by %f %f %f Debyes \n", dipole.d1_debye[0], dipole.d1_debye[1],
             dipole.d1_debye[2]);
}

}  // namespace quorvant
