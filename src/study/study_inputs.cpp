// The 53 inputs of a study, assembled from its derived values.

#include <cstdint>
#include <vector>

#include "quorvant/quorvant.hpp"
#include "study/study_values.hpp"

namespace quorvant::study {

namespace {

// Packs the derived values and the user's options into one parameter record, each under its input
// name. Small helpers shape vectors and tensors into matrices stored column by column, and
// assemble_study_inputs then sets the inputs one after another, mixing derived values with fixed
// ones. Nothing is checked or derived here, so StudyValues must be complete, with per-atom vectors
// of equal length and atom order.
MatrixValue column(const std::vector<double>& values) {
  return MatrixValue{static_cast<std::int64_t>(values.size()), 1, values};
}

// n must not be negative, since it is also converted to the unsigned length of the data.
MatrixValue row_of(std::int64_t n, double value) {
  return MatrixValue{1, n, std::vector<double>(static_cast<std::size_t>(n), value)};
}

// The elements are copied in their stored order; an inertia tensor and its inverse are symmetric,
// so row or column order makes no difference.
MatrixValue mat3(const Mat3& a) { return MatrixValue{3, 3, std::vector<double>(a.begin(), a.end())}; }

// Entry (i, c) sits at i + c * nat. With three atoms, the second one (i = 1) fills positions 1, 4,
// 7, 10 and 13.
MatrixValue atom_table(const StudyValues& v) {
  const std::size_t nat = v.nat;
  MatrixValue atoms{static_cast<std::int64_t>(nat), 5, std::vector<double>(nat * 5)};
  for (std::size_t i = 0; i < nat; ++i) {
    atoms.data[i] = v.body.shifted[i][0];
    atoms.data[i + nat] = v.body.shifted[i][1];
    atoms.data[i + 2 * nat] = v.body.shifted[i][2];
    atoms.data[i + 3 * nat] = v.radii[i];
    atoms.data[i + 4 * nat] = v.charges[i];
  }
  return atoms;
}

}  // namespace

OwnedParameters assemble_study_inputs(const StudyOptions& options, const StudyValues& v) {
  const GasPreset* gas1 = v.gases.first;
  const bool mixture = v.gases.second != nullptr;
  const long N = v.gas_count;
  // Starts from a default record that owns its data. The description and the rotation scheme are
  // not set in this function.
  OwnedParameters p = copy_parameters(ParameterRecord{});
  const double copies = static_cast<double>(options.copies);
  set_scalar_input(p, "caller", v.molecular ? 1 : 0);
  set_scalar_input(p, "m_w", v.body.mass);
  set_scalar_input(p, "threadc", copies);
  set_matrix_input(p, "DATA_atomsr", atom_table(v));
  set_matrix_input(p, "I_minvc", mat3(v.inverse));
  set_scalar_input(p, "T", options.temperature);
  // The second gas takes the leading entries, as ninteger implies: with 300 molecules and 60 of
  // the second gas, indices 0 to 59 get its mass and 60 to 299 keep the first. The count must not
  // exceed N, and must be 0 for a single gas, whose s2 is not built.
  MatrixValue gas_masses = row_of(N, v.s1.mass);
  for (long j = 0; j < v.gases.second_count; ++j) gas_masses.data[static_cast<std::size_t>(j)] = v.s2.mass;
  set_matrix_input(p, "m", gas_masses);
  set_scalar_input(p, "mg", v.s1.mass);
  set_scalar_input(p, "dia", gas1->diameter);
  set_scalar_input(p, "omegax", 0);
  set_scalar_input(p, "omegay", 0);
  set_scalar_input(p, "omegaz", 0);
  set_scalar_input(p, "ttotal", static_cast<double>(v.steps));
  // Zero because the atom table holds coordinates already shifted to the centre of mass.
  set_matrix_input(p, "center_of_mass", MatrixValue{1, 3, {0, 0, 0}});
  set_scalar_input(p, "density", v.density);
  set_matrix_input(p, "x_x", MatrixValue{0, 3, {}});
  set_scalar_input(p, "enldom", 1);
  set_scalar_input(p, "velguess", 0);
  // The vector's length constructor fills it with zeros, and its length has to equal rows times
  // columns.
  set_matrix_input(p, "Particlevpar",
                   MatrixValue{options.copies, 3, std::vector<double>(static_cast<std::size_t>(options.copies) * 3)});
  set_matrix_input(p, "collisionguest",
                   MatrixValue{options.copies, 1, std::vector<double>(static_cast<std::size_t>(options.copies))});
  set_scalar_input(p, "seed", options.seed);
  set_scalar_input(p, "enhance", 1);
  set_matrix_input(p, "I_m", mat3(v.inertia));
  set_matrix_input(p, "few", row_of(N, 1));
  set_scalar_input(p, "E_0", v.E_0);
  // One coefficient per atom, in the row order of DATA_atomsr.
  set_matrix_input(p, "firstfactor", column(v.s1.first));
  set_matrix_input(p, "secondfactor", column(v.s1.second));
  set_matrix_input(p, "colorvector", MatrixValue{1, 1, {0}});
  set_matrix_input(p, "charge_value", column(v.charges));
  set_scalar_input(p, "Force_const", v.s1.dipole);
  set_scalar_input(p, "practdist", v.practdist);
  set_scalar_input(p, "stay_in_box", 1);
  set_scalar_input(p, "t_finalb", v.t_finalb);
  // With a single gas the vectors of s2 are empty, so a 1 x 1 zero stands in for a column with no
  // rows.
  set_matrix_input(p, "firstfactorb", mixture ? column(v.s2.first) : MatrixValue{1, 1, {0}});
  set_matrix_input(p, "secondfactorb", mixture ? column(v.s2.second) : MatrixValue{1, 1, {0}});
  set_scalar_input(p, "Force_constb", mixture ? v.s2.dipole : 0);
  set_scalar_input(p, "mixture", mixture ? 1 : 0);
  set_scalar_input(p, "ninteger", static_cast<double>(v.gases.second_count));
  // Both the sphere and the hard-sphere model give 1; caller is what tells them apart.
  set_scalar_input(p, "EHSS", options.model == IonModel::trajectory ? 0 : 1);
  set_scalar_input(p, "multmax", v.multmax);
  set_scalar_input(p, "maxvel", v.maxvel);
  set_scalar_input(p, "t_step_multi", v.t_step_multi);
  set_scalar_input(p, "vgas", 0);
  set_scalar_input(p, "Twave", 0);
  set_matrix_input(p, "Efieldmatrix", MatrixValue{0, 0, {}});
  set_scalar_input(p, "totalspace", 1);
  set_scalar_input(p, "totaltime", 1);
  set_scalar_input(p, "frequency", 0);
  set_scalar_input(p, "wavelength", 1);
  set_scalar_input(p, "timestep", v.timestep);
  set_scalar_input(p, "timestep2", v.timestep2);
  set_scalar_input(p, "to_surface", 1);
  set_scalar_input(p, "velpotincrease", 1);
  return p;
}

}  // namespace quorvant::study
