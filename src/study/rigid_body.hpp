#pragma once
// The rigid-body inputs of an ion built from its atoms: its mass, its centre
// of mass, the atoms shifted to it, the inertia tensor and its inverse.

#include <vector>

#include "quorvant/types.hpp"

namespace quorvant::study {

struct RigidBody {
  double mass = 0;            // kg, the sum of the atomic masses
  Vec3 centre{};              // centre of mass in the input frame, A
  std::vector<Vec3> shifted;  // atom positions relative to the centre of mass, A
  Mat3 inertia{};             // sum m_i (|r_i|^2 1 - r_i r_i'), kg m^2 (r_i in m)
  Mat3 inverse{};             // its inverse, 1/(kg m^2); zero when singular
  bool singular = false;      // a principal moment vanishes (one atom, a linear ion)
};

// masses in u, positions in A, one entry per atom (at least one).
RigidBody rigid_body(const std::vector<double>& masses_u, const std::vector<Vec3>& positions);

// The inverse of a 3 x 3 matrix by its adjugate; `singular` is set when the
// determinant is zero or negligible against the matrix's scale.
Mat3 inverse_3x3(const Mat3& a, bool& singular);

}  // namespace quorvant::study
