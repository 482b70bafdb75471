// Molecular mode of the flight routine: the rigid ion turns during every free
// flight, every contact is handed to an atom-level model, and after it the
// ion is put at a random place in the middle of the box with the gas it lands
// on moved away.

#include "flight/flight.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "collision/collision.hpp"
#include "collision/hard_sphere_internal.hpp"
#include "flight/contact_time.hpp"
#include "motion/events.hpp"
#include "motion/modes.hpp"
#include "motion/rotation.hpp"
#include "numerics/random.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "support/example_inputs.hpp"
#include "support/flight_fixture.hpp"
#include "support/run_checks.hpp"

namespace quorvant {
namespace {

using testing::interval_times;
using testing::Particle;
using testing::World;

const Vec3 kBox{3e-6, 1e-6, 1e-6};
constexpr double kContact = 1e-9;  // D
constexpr double kSubStep = 9e-14;
constexpr double kSubStepSquared = 8.099999999999999e-27;
constexpr double kIonMass = 1e-25;
constexpr double kGasMass = 6.646e-27;
constexpr double kField = 2e5;  // V/m, constant
constexpr double kAngstrom = 1e-10;

ArrayView column_view(const std::vector<double>& v) {
  return ArrayView{v.data(), static_cast<std::int64_t>(v.size()), 1};
}

double distance_sq(const Vec3& a, const Vec3& b) {
  const double dx = a[0] - b[0];
  const double dy = a[1] - b[1];
  const double dz = a[2] - b[2];
  return (dx * dx + dy * dy) + dz * dz;
}

// The sphere-mode world of the fixture turned into a molecular one: a
// two-atom rigid ion (atoms 1 angstrom off the centre of mass, radius 1.5
// angstrom) that spins and feels the field torque on its charge arm, the
// hard-sphere model (ehss = 1) or the trajectory method with a force-free
// interaction sphere of radius D.
struct MolecularWorld {
  World w;
  std::vector<double> zeros, charges, atom_ones;

  MolecularWorld(const std::vector<Particle>& gas, const Vec3& ion_pos, const Vec3& ion_vel, double ehss)
      : w(kBox, gas, kContact, ion_pos, ion_vel, kGasMass, kIonMass) {
    CopyState& s = w.state;
    const std::vector<Vec3> atoms{{1.0, 0, 0}, {-1.0, 0.5, 0}};  // angstrom
    const std::size_t nat = atoms.size();
    s.atom_rows = static_cast<std::int64_t>(nat);
    s.atom_cols = 5;
    s.atom_table.assign(5 * nat, 0.0);
    for (std::size_t i = 0; i < nat; ++i) {
      for (std::size_t c = 0; c < 3; ++c) {
        s.atom_table[i + c * nat] = atoms[i][c];
        s.atoms_body.push_back(atoms[i][c] * kAngstrom);
      }
      s.atom_table[i + 3 * nat] = 1.5;
      s.atom_table[i + 4 * nat] = 0.5;
    }
    s.atoms_space = s.atoms_body;
    s.quat = {1, 0, 0, 0};
    s.inv_inertia_body = {1e45, 0, 0, 0, 2e45, 0, 0, 0, 1.5e45};
    s.impulse_tensor = s.inv_inertia_body;
    s.ang_mom = {2e-34, -1e-34, 3e-34};
    s.ang_vel = angular_velocity(s.quat, s.inv_inertia_body, s.ang_mom);
    s.charge_arm_body = {0.3e-10, 0.1e-10, 0};
    s.charge_arm = s.charge_arm_body;
    s.unwrapped_pos = {1e-7, -2e-7, 3e-7};
    s.collision_count = 3;

    ParameterRecord& p = w.params;
    p.caller = 1;
    p.EHSS = ehss;
    p.mg = kGasMass;
    p.mixture = 0;
    p.ninteger = 0;
    p.enhance = 1;
    p.E_0 = kField;
    p.Twave = 0;
    zeros.assign(nat, 0.0);
    charges.assign(nat, 0.5);
    atom_ones.assign(nat, 1.0);
    p.firstfactor = p.secondfactor = p.firstfactorb = p.secondfactorb = column_view(zeros);
    p.charge_value = column_view(charges);
    p.Force_const = 0;
    p.Force_constb = 0;
    p.stay_in_box = 1;
    p.t_finalb = 1e-11;
    p.multmax = 2;
    p.maxvel = 1e6;
    p.t_step_multi = 1e-14;
    p.timestep2 = 1e-15;
    p.to_surface = 0;
    p.velpotincrease = 1;
  }
  MolecularWorld(const MolecularWorld&) = delete;

  double run(double timestep, double k = 1) {
    w.params.timestep = timestep;
    FlightScratch scratch;
    return advance_copy_one_step(w.state, w.params, atom_ones, k, scratch, w.host);
  }
};

// Free flight of a copy by t by the written rules (constant field): in
// molecular mode the ion first turns, then x = ((t*t)*b + t*vx) + x,
// y = t*vy + y, z = t*vz + z, gas t*v + x, vx = a*t + vx, events less t.
void fly(CopyState& s, const ParameterRecord& p, double t, bool molecular) {
  const double a = p.E_0 * 1.602e-19 / p.m_w;
  const double b = a / 2;
  if (molecular) rotate_under_field(p.E_0, rigid_ion_of(s), t, p.enhance);
  s.ion_pos[0] = ((t * t) * b + t * s.ion_vel[0]) + s.ion_pos[0];
  s.ion_pos[1] = t * s.ion_vel[1] + s.ion_pos[1];
  s.ion_pos[2] = t * s.ion_vel[2] + s.ion_pos[2];
  for (std::size_t i = 0; i < s.gas_pos.size(); ++i) s.gas_pos[i] = t * s.gas_vel[i] + s.gas_pos[i];
  s.ion_vel[0] = a * t + s.ion_vel[0];
  for (double& e : s.events.event_time) e -= t;
}

// The contact time inside the first sub-step of 9e-14 s (and its partner),
// from the overlaps at the sub-step's tentative end; 9e-14 when none.
double first_contact(const CopyState& s, const ParameterRecord& p, double& partner, HostServices& host) {
  const double b = p.E_0 * 1.602e-19 / p.m_w / 2;
  const double t = kSubStep;
  const Vec3 ion{(kSubStepSquared * b + t * s.ion_vel[0]) + s.ion_pos[0], t * s.ion_vel[1] + s.ion_pos[1],
                 t * s.ion_vel[2] + s.ion_pos[2]};
  const std::size_t n = s.gas_pos.size() / 3;
  std::vector<double> d2(n);
  double overlaps = 0;
  for (std::size_t j = 0; j < n; ++j) {
    Vec3 g;
    for (std::size_t c = 0; c < 3; ++c) g[c] = t * gas_component(s.gas_vel, c, j) + gas_component(s.gas_pos, c, j);
    d2[j] = distance_sq(g, ion) - s.contact_sq;
    if (d2[j] < 0) overlaps += 1;
  }
  if (overlaps == 0) return kSubStep;
  return earliest_contact_time(s.ion_pos, s.ion_vel, s.gas_pos, s.gas_vel, s.contact_sq, d2.data(),
                               static_cast<std::int64_t>(n), b, overlaps, partner, host);
}

// The copy walked by hand through the same rules up to the end of its first
// contact: the head reflection, the flight to the contact time inside the
// first sub-step, and the model run on the copy at contact.
struct ContactReference {
  CopyState flown;   // at the contact time, before the model
  CopyState ref;     // after the model, before the ion is re-placed
  double next0 = 0;  // time to the first event after the head reflection
  double t_c = 0;
  double t_m = 0;
  double count = 1;           // what the model adds to the collision count
  std::int64_t impulses = 0;  // hard spheres: impulses applied
};

void reference_contact(MolecularWorld& m, ContactReference& r) {
  r.flown = m.w.state;
  CopyState& f = r.flown;
  reflect_at_next_wall(f.events, f.gas_vel, f.gas_pos, f.wall_lo, f.wall_hi, f.gas_count);
  r.next0 = f.events.event_time[0];
  double partner = 0;
  r.t_c = first_contact(f, m.w.params, partner, m.w.host);
  ASSERT_LT(r.t_c, kSubStep);
  ASSERT_EQ(partner, 2);
  fly(f, m.w.params, r.t_c, true);
  r.ref = f;
  const double b = kField * 1.602e-19 / kIonMass / 2;
  if (uses_hard_sphere_atoms(m.w.params)) {
    HardSphereOutcome outcome;
    r.t_m = hard_sphere_encounter_with_limit(r.ref, m.w.params, 2, FieldStep{kField, b}, m.w.host, kHardSphereMaxSteps,
                                             &outcome);
    r.impulses = outcome.impulses;
  } else {
    r.t_m = trajectory_encounter(r.ref, m.w.params, m.atom_ones, 2, FieldStep{kField, b}, m.w.host, r.count);
  }
}

// Where the ion lands after a contact: the first three draws of the stream.
Vec3 landing_place(double seed) {
  seed_stream(seed);
  Vec3 place;
  for (int k = 0; k < 3; ++k) place[k] = 0.1 * kBox[k] + draw_uniform() * (0.8 * kBox[k]);
  return place;
}

const Vec3 kIonStart{1.5e-6, 0.5e-6, 0.5e-6};
const Vec3 kIonVelocity{50, 20, -10};
constexpr double kInReach = kContact + 4.5e-11;  // reached at -1000 m/s after ~4.3e-14 s

// Particle 1 is the head of the event list (reflected at the start of the
// call), particle 2 the partner heading for the ion at -1000 m/s along x,
// particle 3 sets the time to the next event: 2e-13 s when soon, else the
// head's next wall hit ~3e-11 s away.
std::vector<Particle> contact_gas(const Vec3& partner_offset, bool next_event_soon) {
  const Vec3& x = kIonStart;
  return {{{1e-8, 0.2e-6, 0.2e-6}, {-1e5, 0, 0}},
          {{x[0] + partner_offset[0], x[1] + partner_offset[1], x[2] + partner_offset[2]}, {-1000, 0, 0}},
          {{2.0e-6, 0.5e-6, next_event_soon ? kBox[2] - 2e-12 : 0.5e-6}, {0, 0, 10}}};
}

// A contact in the first sub-step, followed by the end of the call; the
// routine must agree with the reference walk. An occupant sits where the ion
// will land; a joiner enters the trajectory method's sphere during the
// encounter.
TEST(MolecularFlight, ModelContactReplacesTheIonAndEndsTheCall) {
  struct Case {
    const char* name;
    double ehss;
    Vec3 partner_offset;  // from the ion, m
    bool next_event_soon;
    bool overrun;  // the step ends inside the model time: negative carry
    bool occupant;
    bool joiner;
    bool hits;  // hard spheres: the partner strikes an atom
  };
  const Case cases[] = {
      {"hard spheres, struck atom, too little left for the next event",
       1,
       {kInReach, 0, 0},
       false,
       false,
       false,
       false,
       true},
      {"hard spheres, every atom missed, model outlasts the step",
       1,
       {0.6e-9 + 4.5e-11, 0, 0.8e-9},
       true,
       true,
       false,
       false,
       false},
      {"hard spheres, the new place is occupied", 1, {kInReach, 0, 0}, true, true, true, false, true},
      {"trajectory method, one molecule joins", 0, {kInReach, 0, 0}, true, true, false, true, false},
  };
  constexpr double kSeed = 21;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 place = landing_place(kSeed);
    ASSERT_GT(distance_sq(place, kIonStart), 1e4 * kContact * kContact);
    std::vector<Particle> gas = contact_gas(c.partner_offset, c.next_event_soon);
    std::int64_t occupant = 0;
    if (c.occupant) {
      gas.push_back({{place[0] + 2e-10, place[1], place[2]}, {0, 5, 0}});
      occupant = static_cast<std::int64_t>(gas.size());
    }
    if (c.joiner) gas.push_back({{kIonStart[0], kIonStart[1] - (kContact + 5e-11), kIonStart[2]}, {0, 300, 0}});
    MolecularWorld m(gas, kIonStart, kIonVelocity, c.ehss);
    CopyState& s = m.w.state;

    ContactReference r;
    ASSERT_NO_FATAL_FAILURE(reference_contact(m, r));
    const CopyState& flown = r.flown;
    const CopyState& ref = r.ref;
    const double next0 = r.next0;
    const double t_c = r.t_c;
    const double t_m = r.t_m;
    const double count = r.count;
    if (c.ehss == 1) {
      ASSERT_EQ(r.impulses > 0, c.hits);
    } else {
      ASSERT_EQ(count, 2) << "the joiner should take part in the encounter";
    }
    EXPECT_EQ(ref.gas_pos, flown.gas_pos) << "the model moved the copy's gas";
    EXPECT_EQ(ref.gas_vel, flown.gas_vel) << "the model changed the copy's gas velocities";
    const double timestep = c.overrun ? 3e-13 : next0 + t_m / 2;
    ASSERT_GT(timestep, next0);
    ASSERT_EQ(t_c + t_m > timestep, c.overrun);

    seed_stream(kSeed);
    const double elapsed = m.run(timestep);

    EXPECT_EQ(elapsed, t_c + t_m);
    EXPECT_EQ(s.carry, timestep - (t_c + t_m));
    EXPECT_EQ(s.carry < 0, c.overrun);
    EXPECT_EQ(s.model_time, t_m);
    EXPECT_EQ(s.collision_count, 3 + count);
    // The ion landed at the drawn place in the middle of the box, and the
    // unwrapped position gained what the model moved it.
    EXPECT_EQ(s.ion_pos, place);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(s.ion_pos[k], 0.1 * kBox[k]) << "axis " << k;
      EXPECT_LE(s.ion_pos[k], 0.9 * kBox[k]) << "axis " << k;
    }
    EXPECT_EQ(s.ref_pos, s.ion_pos);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(s.unwrapped_pos[k], ref.unwrapped_pos[k] + (ref.ion_pos[k] - ref.ref_pos[k])) << "axis " << k;
    // Motion and orientation as the model left them.
    EXPECT_EQ(s.ion_vel, ref.ion_vel);
    EXPECT_EQ(s.quat, ref.quat);
    EXPECT_EQ(s.ang_mom, ref.ang_mom);
    EXPECT_EQ(s.ang_vel, ref.ang_vel);
    EXPECT_EQ(s.atoms_space, ref.atoms_space);
    EXPECT_EQ(s.charge_arm, ref.charge_arm);
    // A contact that ends the call does not enter the mean.
    EXPECT_EQ(s.mean_vel, kIonVelocity);

    // No gas particle overlaps the new place; only the clearing moved gas.
    const std::int64_t n = static_cast<std::int64_t>(s.gas_count);
    for (std::int64_t j = 1; j <= n; ++j) {
      EXPECT_GE(distance_sq(m.w.gas_pos(j), s.ion_pos), s.contact_sq) << "particle " << j;
      if (j == occupant) {
        EXPECT_NE(m.w.gas_pos(j), World::column(flown.gas_pos, j)) << "the occupant was not moved away";
      } else {
        EXPECT_EQ(m.w.gas_pos(j), World::column(flown.gas_pos, j)) << "particle " << j;
      }
    }
    EXPECT_EQ(s.gas_vel, flown.gas_vel);
    if (occupant == 0) {
      EXPECT_EQ(s.events.event_time, flown.events.event_time) << "the gas clocks ran during the model time";
      EXPECT_EQ(s.events.event_particle, flown.events.event_particle);
    }
    EXPECT_TRUE(m.w.host.lines().empty());
  }
}

// A contact that leaves enough of the step: the re-placed ion flies on to the
// interval's event, the velocity after the contact and after every sub-step
// enter the mean, and the step ends with the interval, the model time
// counted in the time used.
TEST(MolecularFlight, FlightGoesOnFromTheNewPlaceAfterAModelContact) {
  struct Case {
    const char* name;
    double ehss;
  };
  const Case cases[] = {{"hard spheres", 1}, {"trajectory method", 0}};
  constexpr double kSeed = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 place = landing_place(kSeed);
    MolecularWorld m(contact_gas({kInReach, 0, 0}, false), kIonStart, kIonVelocity, c.ehss);
    CopyState& s = m.w.state;
    ContactReference r;
    ASSERT_NO_FATAL_FAILURE(reference_contact(m, r));

    // The reference goes on: re-placement, then the rest of the interval.
    CopyState ref = r.ref;
    for (int k = 0; k < 3; ++k) ref.unwrapped_pos[k] += ref.ion_pos[k] - ref.ref_pos[k];
    ref.ion_pos = ref.ref_pos = place;
    Vec3 mean = kIonVelocity;
    double n = 1;
    const auto add_to_mean = [&] {
      for (int k = 0; k < 3; ++k) mean[k] = (n * mean[k] + ref.ion_vel[k]) / (n + 1);
      n += 1;
    };
    add_to_mean();
    double used = (0 + r.t_c) + r.t_m;
    const std::vector<double> times = interval_times(r.next0 - r.t_c);
    for (std::size_t i = 0; i < times.size(); ++i) {
      fly(ref, m.w.params, times[i], true);
      used += times[i];
      if (i + 1 < times.size()) add_to_mean();  // the final advance is not counted
    }
    // Less is left after the interval than its last advance: the call ends.
    const double timestep = r.next0 + r.t_m + times.back() / 2;

    seed_stream(kSeed);
    const double elapsed = m.run(timestep);
    EXPECT_EQ(elapsed, used);
    EXPECT_EQ(s.carry, timestep - used);
    EXPECT_GT(s.carry, 0);
    EXPECT_EQ(s.model_time, r.t_m);
    EXPECT_EQ(s.collision_count, 3 + r.count);
    EXPECT_EQ(s.ion_pos, ref.ion_pos);
    EXPECT_EQ(s.ion_vel, ref.ion_vel);
    EXPECT_EQ(s.quat, ref.quat);
    EXPECT_EQ(s.ang_mom, ref.ang_mom);
    EXPECT_EQ(s.ref_pos, s.ion_pos);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(s.unwrapped_pos[k], ref.unwrapped_pos[k] + (ref.ion_pos[k] - place[k])) << "axis " << k;
    EXPECT_EQ(s.mean_vel, mean);
    EXPECT_EQ(s.gas_pos, ref.gas_pos);
    EXPECT_EQ(s.events.event_time, ref.events.event_time);
  }
}

// A contact-free interval: in molecular mode the ion turns with every free
// flight (bit for bit the turns by each flight time), in sphere mode (any
// caller other than 1, NaN included) it keeps its orientation and spin.
TEST(MolecularFlight, IonTurnsDuringFreeFlightOnlyInMolecularMode) {
  struct Case {
    const char* name;
    double caller;
    bool turns;
  };
  const Case cases[] = {{"molecular", 1, true},
                        {"sphere", 0, false},
                        {"sphere, caller NaN", std::numeric_limits<double>::quiet_NaN(), false}};
  // Particle 1 is reflected at the start and bounds the interval at
  // (3e-6 - 0.1e-6) / 1e5 = 2.9e-11 s; the others drift far from the ion.
  const std::vector<Particle> gas{{{0.1e-6, 0.1e-6, 0.1e-6}, {-1e5, 0, 0}},
                                  {{0.4e-6, 0.3e-6, 0.7e-6}, {10, -20, 30}},
                                  {{2.5e-6, 0.8e-6, 0.2e-6}, {-15, 5, 25}}};
  const Vec3 ion0{1.5e-6, 0.5e-6, 0.5e-6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MolecularWorld m(gas, ion0, {100, 3, -2}, 1);
    m.w.params.caller = c.caller;
    CopyState& s = m.w.state;
    const CopyState before = s;

    CopyState ref = s;
    reflect_at_next_wall(ref.events, ref.gas_vel, ref.gas_pos, ref.wall_lo, ref.wall_hi, ref.gas_count);
    const double T = ref.events.event_time[0];
    for (double t : interval_times(T)) fly(ref, m.w.params, t, c.turns);

    m.run(T * (1 + 1e-7));  // the call ends after this interval
    EXPECT_EQ(s.ion_pos, ref.ion_pos);
    EXPECT_EQ(s.collision_count, before.collision_count);
    EXPECT_EQ(s.quat, ref.quat);
    EXPECT_EQ(s.ang_mom, ref.ang_mom);
    EXPECT_EQ(s.ang_vel, ref.ang_vel);
    EXPECT_EQ(s.atoms_space, ref.atoms_space);
    EXPECT_EQ(s.charge_arm, ref.charge_arm);
    EXPECT_EQ(s.quat != before.quat, c.turns);
    EXPECT_EQ(s.atoms_space != before.atoms_space, c.turns);
  }
}

struct ExampleRun {
  std::vector<std::vector<double>> results;  // the 7 results in output order
  std::vector<std::vector<std::uint64_t>> bits;
};

// A shipped molecular-mode example cut down to `copies` copies of `steps`
// steps, run on `threads` threads.
ExampleRun run_example(const std::string& file, double copies, double steps, int threads) {
  const auto k = static_cast<std::int64_t>(copies);
  OwnedParameters owned = testing::cut_example(file, k, steps);
  omp_set_dynamic(0);
  omp_set_num_threads(threads);
  ConsoleHost host(nullptr, false);
  ResultArrays results;
  Quorvant(owned.record, host, results);
  EXPECT_EQ(results.copy_finished.size(), static_cast<std::size_t>(k));
  testing::expect_sound_finished_run(owned.record, results, file);

  ExampleRun out;
  const MutableArrayView& pv = owned.record.Particlevpar;
  const MutableArrayView& cg = owned.record.collisionguest;
  out.results.emplace_back(pv.data, pv.data + pv.numel());
  out.results.emplace_back(cg.data, cg.data + cg.numel());
  for (const HostArray* a :
       {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time, &results.carry_time})
    out.results.emplace_back(a->data(), a->data() + a->numel());
  out.bits = testing::result_bits(owned.record, results);
  return out;
}

TEST(MolecularFlight, ExampleRunsAreFiniteCountContactsAndDoNotDependOnThreads) {
  constexpr double kCopies = 2;
  constexpr double kSteps = 10;
  for (const char* file : {"hard_sphere", "trajectory"}) {
    SCOPED_TRACE(file);
    const ExampleRun one = run_example(file, kCopies, kSteps, 1);
    const ExampleRun two = run_example(file, kCopies, kSteps, 2);
    for (std::size_t i = 0; i < one.bits.size(); ++i) {
      EXPECT_EQ(two.bits[i], one.bits[i]) << kResultNames[i] << " differs between 1 and 2 threads";
      for (double x : one.results[i]) EXPECT_TRUE(std::isfinite(x)) << kResultNames[i];
    }
    // Every copy met the gas, and contacts are counted in whole molecules.
    ASSERT_EQ(one.results[1].size(), 2u);
    for (double contacts : one.results[1]) {
      EXPECT_GT(contacts, 0);
      EXPECT_EQ(contacts, std::floor(contacts));
    }
    // The ion turned: the angular velocity history is not all zero.
    bool spins = false;
    for (double w : one.results[4]) spins = spins || w != 0;
    EXPECT_TRUE(spins);
  }
}

}  // namespace
}  // namespace quorvant
