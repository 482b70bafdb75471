#pragma once
// Exact ion / gas-particle contact times from the roots of the contact quartic.

#include <cstdint>
#include <vector>

#include "quorvant/host.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

// Roots of the real polynomial p[0] x^(n-1) + ... + p[n-1] (n <= 5), through
// the balanced companion-matrix eigenvalues. Writes re/im (room for n - 1
// roots) and returns the number of roots. No allocation.
int polynomial_roots(const double* p, int n, double* re, double* im);

// Earliest contact time within one sub-step of kSubStep (9e-14 s; kSubStep
// itself when none is earlier). d2 (N entries) is the overlap measure at the
// end of the tentative advance; handled entries are overwritten with
// kHandledOverlap. partner (1-based) is in/out.
double earliest_contact_time(const Vec3& ion_pos, const Vec3& ion_vel, const std::vector<double>& gas_pos,
                             const std::vector<double>& gas_vel, double contact_sq, double* d2, std::int64_t N,
                             double b, double count, double& partner, HostServices& host);

}  // namespace quorvant
