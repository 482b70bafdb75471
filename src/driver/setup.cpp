// Per-copy set-up: the gas box at the gas temperature, the ion at its start,
// and the first list of gas wall events.

#include "driver/setup.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "driver/gas_box.hpp"
#include "driver/interaction_radius.hpp"
#include "driver/setup_steps.hpp"
#include "motion/modes.hpp"
#include "numerics/constants.hpp"
#include "numerics/numerics.hpp"
#include "numerics/random.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {
namespace {

// Builds the complete starting state of one copy: ion geometry and charge arm, gas velocities and
// positions, and the sorted list of first wall hits. set_up_copy runs the steps in a fixed order,
// because they draw from one random stream and later steps read what earlier ones stored in
// CopyState. Velocities come first, then a raw placement that is repaired against overlaps, the
// ion and the walls. initial_events comes last, advances the gas to its first wall hit, and
// rejects inputs under which no such hit exists.
constexpr double kTemperatureTolerance = 5e-5;

[[noreturn]] void reject(const std::string& message) { host_raise_error(kBadInputIdentifier, "Quorvant: " + message); }

// Fills just the first count entries and leaves the rest, which lets draw_velocities overwrite the
// leading molecules for a second species.
void draw_normal_into(std::vector<double>& row, std::int64_t count, double sigma) {
  for (std::int64_t j = 0; j < count; ++j) row[static_cast<std::size_t>(j)] = sigma * draw_normal();
}

void draw_uniform_into(std::vector<double>& row, std::int64_t count) {
  for (std::int64_t j = 0; j < count; ++j) row[static_cast<std::size_t>(j)] = draw_uniform();
}

}  // namespace

namespace setup_detail {

// Draws a full set of velocities and returns the temperature they actually have, which scatters
// around params.T because n is finite.
double draw_velocities(const ParameterRecord& params, std::int64_t n, GasVelocities& v) {
  // sqrt(kT/m) is the spread of one velocity component in a gas at thermal equilibrium.
  const double sg = std::sqrt(params.T * kBoltzmann / params.mg);
  draw_normal_into(v.vx, n, sg);
  draw_normal_into(v.vy, n, sg);
  draw_normal_into(v.vz, n, sg);
  const bool mixture = has_gas_mixture(params);
  std::int64_t n2 = 0;
  double m1 = 0;
  if (mixture) {
    // The first n2 molecules form the second species, with mass m(1). Their velocities from the
    // draw above are replaced, yet those draws have still advanced the random stream.
    n2 = static_cast<std::int64_t>(params.ninteger);
    m1 = params.m.element(1);
    const double sm = std::sqrt(params.T * kBoltzmann / m1);
    draw_normal_into(v.vx, n2, sm);
    draw_normal_into(v.vy, n2, sm);
    draw_normal_into(v.vz, n2, sm);
  }
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    // The squared speed without the mass, which differs between species and is applied in the sums
    // below.
    v.e[j] = (v.vx[j] * v.vx[j] + v.vy[j] * v.vy[j]) + v.vz[j] * v.vz[j];
  }
  const double count = static_cast<double>(n);
  // From m<v^2>/2 = 3kT/2, so T = m<v^2>/(3k).
  if (!mixture) return (((blocked_sum(v.e.data(), n) / count) * params.mg) / 3) / kBoltzmann;
  const double sum2 = blocked_sum(v.e.data(), n2);
  // With n = 5 and ninteger = 2, first1 is 3: the sum starts at offset 2 and covers 3 molecules.
  // With ninteger = 5, first1 is 6 and the first species adds 0.
  const std::int64_t first1 = static_cast<std::int64_t>(params.ninteger + 1);  // 1-based
  const double sum1 = first1 > n ? 0.0 : blocked_sum(v.e.data() + (first1 - 1), n - first1 + 1);
  return (((m1 * sum2 + params.mg * sum1) / count) / 3) / kBoltzmann;
}

// Why no gas molecule reaches a wall, by the inputs behind the copy's state.
static std::string no_wall_message(const CopyState& s) {
  const std::string start = "no gas molecule has a wall ahead, so the gas never moves: ";
  bool moving = false;
  // One finite, non-zero component is enough to clear the velocities of blame.
  for (double v : s.gas_vel) moving = moving || (std::isfinite(v) && v != 0);
  if (!moving) {
    return start +
           "every drawn gas velocity is zero or not a finite number; check 'T' and 'mg' (and 'm' for a "
           "second species)";
  }
  // Tested before the box because the walls are computed from the radii: a bad radius makes them
  // NaN too, and the message would then blame the density.
  bool radii = true;
  for (double r : s.gas_radius) radii = radii && std::isfinite(r);
  if (!radii) return start + "the gas radii dia * few / 2 are not finite; check 'dia' and 'few'";
  bool box = true;
  for (double w : s.wall_hi) box = box && std::isfinite(w) && w > 0;
  if (!box) return start + "the box edge is not a positive finite length; check 'density' (and 'mg', 'm')";
  if (!std::isfinite(s.contact)) {
    return start + "the contact distance practdist * enldom is not finite; check 'practdist' and 'enldom'";
  }
  return start +
         "the gas positions are not finite numbers; check 'dia', 'few', 'density', 'practdist' and "
         "'enldom'";
}

// Finds for each molecule the first wall it will reach, sorts these hits by time, and moves the
// gas forward to the earliest one. The gas positions, velocities, walls and contact distance must
// be set before the call, and gas_pos is changed by it.
EventList initial_events(CopyState& s, std::int64_t n, HostServices& host) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Column j of W: upper walls x, y, z (1..3), then lower walls (4..6).
  std::vector<double> w(static_cast<std::size_t>(6 * n));
  for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
    for (std::size_t i = 0; i < 3; ++i) {
      const double pos = gas_component(s.gas_pos, i, j);
      const double vel = gas_component(s.gas_vel, i, j);
      // Time to the upper wall. With the wall at 10, position 4 and velocity 2 it is 3, while the
      // lower wall at 0 gives -2 and becomes inf. A zero velocity gives inf for both walls,
      // whatever the division yields; a NaN passes both tests and stays NaN.
      double up = (s.wall_hi[3 * j + i] - pos) / vel;
      if (up <= 0 || vel <= 0) up = inf;
      double lo = (s.wall_lo[3 * j + i] - pos) / vel;
      if (lo <= 0 || vel >= 0) lo = inf;
      w[6 * j + i] = up;
      w[6 * j + i + 3] = lo;
    }
  }
  std::vector<std::int64_t> perm(w.size());
  // Puts the earliest hit of each molecule at the top of its column, while perm remembers which
  // wall it belonged to.
  stable_sort_columns(w.data(), 6, n, perm.data());

  const double n_sq = static_cast<double>(n) * static_cast<double>(n);
  std::vector<double> t, particle, code;
  for (std::int64_t j = 1; j <= n; ++j) {
    const std::size_t col = static_cast<std::size_t>(6 * (j - 1));
    // A molecule at rest has inf here and gets no event. NaN differs from inf, so it is entered
    // and dealt with after the sort.
    if (w[col] != inf) {
      t.push_back(w[col]);
      particle.push_back(static_cast<double>(j));
      // The wall number is offset by n squared, so the same wall has a different code when the
      // number of molecules changes.
      code.push_back(static_cast<double>(perm[col]) + n_sq);
    }
    host_check_interrupt(host);
  }
  const std::int64_t nev = static_cast<std::int64_t>(t.size());
  if (nev == 0) reject(no_wall_message(s));
  std::vector<std::int64_t> order(t.size());
  stable_sort(t.data(), nev, order.data());
  // NaN times sort last: a NaN first means that no time is a number, and the
  // flight would wait for ever on an event that never comes.
  if (std::isnan(t[0])) reject(no_wall_message(s));
  EventList events;
  events.event_time = std::move(t);
  events.event_particle.resize(particle.size());
  events.event_code.resize(code.size());
  for (std::size_t e = 0; e < order.size(); ++e) {
    // The sort reordered t alone, so particle and code must follow through order, whose entries
    // count from 1: order[0] = 3 takes particle[2].
    events.event_particle[e] = particle[static_cast<std::size_t>(order[e] - 1)];
    events.event_code[e] = code[static_cast<std::size_t>(order[e] - 1)];
  }

  // Times 2 and 5 become 0 and 3, and the positions advance by 2 time units to match. Doing one
  // without the other would put the events out of step with the gas.
  const double first = events.event_time[0];
  for (std::size_t k = 0; k < s.gas_pos.size(); ++k) s.gas_pos[k] = first * s.gas_vel[k] + s.gas_pos[k];
  for (double& time : events.event_time) time = time - first;
  return events;
}

// Gives a new random place to the later molecule of each pair closer than dia. Distances are read
// from x0 while the new places go to p, so a molecule too close to several earlier ones is redrawn
// for each and keeps the last draw.
void repair_gas_pairs(const Placement& x0, Placement& p, double dia, double L, HostServices& host) {
  const std::size_t n = x0.x.size();
  const double three_l = 3 * L;
  const double dia_sq = dia * dia;
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = a + 1; b < n; ++b) {
      const double dx = x0.x[a] - x0.x[b];
      const double dy = x0.y[a] - x0.y[b];
      const double dz = x0.z[a] - x0.z[b];
      if (dia_sq > (dx * dx + dy * dy) + dz * dz) {
        // Drawn over the whole box edge, without the margin kept by the first placement;
        // apply_wall_margin deals with the walls afterwards.
        p.x[b] = three_l * draw_uniform();
        p.y[b] = L * draw_uniform();
        p.z[b] = L * draw_uniform();
      }
      host_check_interrupt(host);
    }
  }
}

void repair_near_ion(const Placement& x0, Placement& p, const Vec3& start, double D, double dia, HostServices& host) {
  const std::size_t n = x0.x.size();
  // Measured between centres: the contact distance of the ion plus half a gas diameter.
  const double reach = D + dia / 2;
  for (std::size_t a = 0; a < n; ++a) {
    const double dx = x0.x[a] - start[0];
    const double dy = x0.y[a] - start[1];
    const double dz = x0.z[a] - start[2];
    if (reach * reach > (dx * dx + dy * dy) + dz * dz) {
      // One draw picks the direction for all three axes, then each axis gets its own shift of 2 to
      // 3 times D. With D = 1 and a draw of 0.25 the shift is 2.25.
      if (draw_uniform() > 0.5) {
        p.x[a] = (draw_uniform() + 2) * D + p.x[a];
        p.y[a] = (draw_uniform() + 2) * D + p.y[a];
        p.z[a] = (draw_uniform() + 2) * D + p.z[a];
      } else {
        p.x[a] = p.x[a] - (draw_uniform() + 2) * D;
        p.y[a] = p.y[a] - (draw_uniform() + 2) * D;
        p.z[a] = p.z[a] - (draw_uniform() + 2) * D;
      }
    }
    host_check_interrupt(host);
  }
}

// Moves a centre nearer than h to a wall inward by h. This is a shift, not a clamp: with h = 1, a
// y of 0.4 becomes 1.4, and with L = 10 a y of 9.5 becomes 8.5.
void apply_wall_margin(Placement& p, double h, double L) {
  const double three_l = 3 * L;
  for (std::size_t j = 0; j < p.x.size(); ++j) {
    double& x = p.x[j];
    double& y = p.y[j];
    double& z = p.z[j];
    if (x - h <= 0) x = h + x;
    if (y - h <= 0) y = h + y;
    if (h + x >= three_l) x = x - h;
    if (h + y >= L) y = y - h;
    if (z - h <= 0) z = h + z;
    if (h + z >= L) z = z - h;
  }
}

}  // namespace setup_detail

using namespace setup_detail;

// The inputs must have passed check_preconditions, since few, the atom columns and the 3x3 tensors
// are read here without a size check. k serves just for the printed line.
CopySetup set_up_copy(const ParameterRecord& params, double k, HostServices& host) {
  CopySetup result;
  CopyState& s = result.state;
  const std::int64_t n = params.few.numel();
  const std::size_t un = static_cast<std::size_t>(n);
  const ArrayView& atoms = params.DATA_atomsr;
  const std::int64_t nat = atoms.rows;

  // Ion geometry and the copies of the atom table and the inertia tensor.
  s.atoms_body.resize(static_cast<std::size_t>(3 * nat));
  // Stored as x, y, z per atom and converted to metres, whereas atom_table below keeps the units
  // of the input.
  for (std::int64_t i = 1; i <= nat; ++i)
    for (std::int64_t c = 1; c <= 3; ++c)
      s.atoms_body[static_cast<std::size_t>((c - 1) + 3 * (i - 1))] = atoms.at(i, c) * kAngstrom;
  // Body and space coordinates start out equal because the copy begins with the identity
  // quaternion.
  s.atoms_space = s.atoms_body;
  s.atom_table.assign(atoms.data, atoms.data + atoms.numel());
  s.atom_rows = nat;
  s.atom_cols = atoms.cols;
  for (std::size_t e = 0; e < 9; ++e) {
    s.impulse_tensor[e] = params.I_minvc.data[e];
    s.inv_inertia_body[e] = params.I_minvc.data[e];
  }

  // Charge arm: G = [q q q]' P, S_j the column sums of G.
  {
    // The table is column-major, so column 5, the charges, starts after 4 * nat values.
    const double* q = atoms.data + 4 * nat;
    std::vector<double> qqq(static_cast<std::size_t>(3 * nat));
    for (std::int64_t c = 0; c < 3; ++c)
      for (std::int64_t i = 0; i < nat; ++i) qqq[static_cast<std::size_t>(i + c * nat)] = q[i];
    double g[9];
    matrix_product(true, false, 3, 3, nat, qqq.data(), nat, atoms.data, nat, g, 3);
    const double total_charge = blocked_sum(q, nat);
    for (std::size_t j = 0; j < 3; ++j) {
      // The three rows of g are equal, so this is three times the charge-weighted sum, and the
      // division by 3 undoes it. Charges 1 and 3 at x = 0 and 4 give 12 per row and sj = 36; 36 /
      // 3 / 4 puts the centre of charge at 3.
      const double sj = (g[3 * j] + g[3 * j + 1]) + g[3 * j + 2];
      s.charge_arm[j] = (((sj / 3) / total_charge - params.center_of_mass.data[j]) * kAngstrom) * params.enhance;
    }
    s.charge_arm_body = s.charge_arm;
  }

  // Gas radii.
  s.gas_radius.resize(un);
  for (std::size_t j = 0; j < un; ++j) s.gas_radius[j] = params.dia * params.few.data[j] / 2;

  // Gas velocities, redrawn until their temperature is within tolerance.
  GasVelocities v{std::vector<double>(un), std::vector<double>(un), std::vector<double>(un), std::vector<double>(un)};
  double kinetic_temperature = draw_velocities(params, n, v);
  // Redraws the whole set until the relative error is within tolerance: at T = 300 that means
  // within 0.015 K. With T = 0 the ratio is 0 / 0, the comparison with NaN is false and the loop
  // ends; initial_events then rejects the motionless gas.
  while (std::fabs(kinetic_temperature - params.T) / params.T > kTemperatureTolerance) {
    kinetic_temperature = draw_velocities(params, n, v);
    // Lets the host interrupt a run while sets are still being rejected.
    host_check_interrupt(host);
  }
  result.kinetic_temperature = kinetic_temperature;
  host_print(host, "Temperature for this %2.0f guy is %4.2f \n", k, kinetic_temperature);

  // Box [0, 3L] x [0, L] x [0, L] holding the gas mass.
  const double gas_mass = gas_box(params).mass;
  // The volume 3 L^3 equals mass over density: a volume of 24 gives L = 2 and a box of 6 x 2 x 2.
  const double L = std::pow(gas_mass / params.density / 3, kOneThird);
  const double three_l = 3 * L;
  s.wall_lo.resize(3 * un);
  s.wall_hi.resize(3 * un);
  for (std::size_t j = 0; j < un; ++j) {
    // r * 0 rather than 0, on purpose: a radius that is not a finite number
    // makes the walls NaN, and the first event list then names the radii.
    const double z = s.gas_radius[j] * 0;
    s.wall_lo[3 * j] = z;
    s.wall_lo[3 * j + 1] = z;
    s.wall_lo[3 * j + 2] = z;
    s.wall_hi[3 * j] = three_l - z;
    s.wall_hi[3 * j + 1] = L - z;
    s.wall_hi[3 * j + 2] = L - z;
  }

  // First placement; the repairs test distances on this placement (X0).
  const double r1 = s.gas_radius[0];
  Placement p{std::vector<double>(un), std::vector<double>(un), std::vector<double>(un)};
  draw_uniform_into(p.x, n);
  // Maps a draw u to r1 + u * (wall - r1), so centres start at least r1 from the lower wall. The
  // radius and walls of the first molecule serve for all of them.
  for (double& value : p.x) value = (s.wall_hi[0] - r1) * value + r1;
  draw_uniform_into(p.y, n);
  for (double& value : p.y) value = (s.wall_hi[1] - r1) * value + r1;
  draw_uniform_into(p.z, n);
  for (double& value : p.z) value = (s.wall_hi[2] - r1) * value + r1;
  // Copied before any repair, so that both repairs judge the same raw placement whatever has been
  // changed in p.
  const Placement x0 = p;

  repair_gas_pairs(x0, p, params.dia, L, host);

  // Ion start.
  const Vec3 start{three_l / 5, L / 2, L / 2};
  s.ion_pos = start;
  s.ref_pos = start;
  s.ion_vel = Vec3{params.velguess, 0, 0};
  s.mean_vel = s.ion_vel;
  s.unwrapped_pos = Vec3{0, 0, 0};
  const double D = interaction_radius(params);
  // Needed before initial_events, whose error message tests it.
  s.contact = D;
  s.contact_sq = D * D;

  repair_near_ion(x0, p, start, D, params.dia, host);
  // Comes after both repairs because either can leave a molecule too near a wall.
  apply_wall_margin(p, params.dia / 2, L);

  // Rotation.
  s.ang_vel = Vec3{params.omegax, params.omegay, params.omegaz};
  // Angular momentum as inertia tensor times angular velocity; no rotation is needed while the
  // orientation is still the identity.
  matrix_product(false, false, 3, 1, 3, params.I_m.data, 3, s.ang_vel.data(), 3, s.ang_mom.data(), 3);
  s.quat = Quat{1, 0, 0, 0};

  // Gas state.
  s.gas_pos.resize(3 * un);
  s.gas_vel.resize(3 * un);
  for (std::size_t j = 0; j < un; ++j) {
    set_gas_vector(s.gas_pos, j, Vec3{p.x[j], p.y[j], p.z[j]});
    set_gas_vector(s.gas_vel, j, Vec3{v.vx[j], v.vy[j], v.vz[j]});
  }
  s.gas_count = static_cast<double>(n);

  s.events = initial_events(s, n, host);

  s.collision_count = 0;
  s.carry = 0;
  // Starts at 0 although initial_events has already moved the gas on to its first wall hit; that
  // lead time is not counted here.
  s.model_time = 0;
  return result;
}

}  // namespace quorvant
