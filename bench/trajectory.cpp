// One whole trajectory-method encounter of the example ion (methylammonium in
// helium, examples/trajectory.json): a helium atom enters the interaction
// sphere with a thermal speed and a random impact parameter and is integrated
// until it leaves. Time per iteration is time per encounter; the counters give
// the integration steps per encounter and the time per step.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "collision/torque.hpp"
#include "collision/trajectory_state.hpp"
#include "driver/setup.hpp"
#include "host/null_host.hpp"
#include "numerics/constants.hpp"
#include "numerics/random.hpp"
#include "quorvant/parameter_file.hpp"

namespace {

using namespace quorvant;

struct Encounter {
  CopyState state;
  std::int64_t partner = 1;
};

// Encounters of gas molecule 1 with the copy's ion: entry point uniform on
// the sphere, aimed at a point uniform in the sphere's cross-section, speed
// from the gas temperature.
std::vector<Encounter> make_encounters(const ParameterRecord& params, HostServices& host, int n) {
  seed_stream(20240611);
  const CopyState base = set_up_copy(params, 1, host).state;
  const double D = base.contact;
  const double sg = std::sqrt(params.T * kBoltzmann / params.mg);
  std::vector<Encounter> out;
  for (int i = 0; i < n; ++i) {
    Encounter e{base, 1};
    CopyState& s = e.state;
    s.ion_vel = {450, 0, 0};
    Vec3 dir;
    double len = 0;
    do {
      for (double& c : dir) c = 2 * draw_uniform() - 1;
      len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    } while (len > 1 || len < 1e-3);
    for (double& c : dir) c /= len;
    const Vec3 entry{s.ion_pos[0] + 0.999 * D * dir[0], s.ion_pos[1] + 0.999 * D * dir[1],
                     s.ion_pos[2] + 0.999 * D * dir[2]};
    Vec3 aim;
    double a2 = 0;
    do {
      for (double& c : aim) c = (2 * draw_uniform() - 1) * D;
      a2 = aim[0] * aim[0] + aim[1] * aim[1] + aim[2] * aim[2];
    } while (a2 > D * D);
    Vec3 v;
    double vn = 0;
    for (int c = 0; c < 3; ++c) {
      v[c] = (s.ion_pos[c] + 0.5 * aim[c]) - entry[c];
      vn += v[c] * v[c];
    }
    vn = std::sqrt(vn);
    const double speed =
        sg * std::sqrt(draw_normal() * draw_normal() + draw_normal() * draw_normal() + draw_normal() * draw_normal());
    for (int c = 0; c < 3; ++c) {
      gas_component(s.gas_pos, static_cast<std::size_t>(c), 0) = entry[c];
      gas_component(s.gas_vel, static_cast<std::size_t>(c), 0) = v[c] / vn * speed + s.ion_vel[c];
    }
    out.push_back(std::move(e));
  }
  return out;
}

void BM_TrajectoryEncounter(benchmark::State& bench) {
  NullHost host;
  const OwnedParameters owned = read_parameter_file(std::string(QUORVANT_SOURCE_DIR) + "/examples/trajectory.json");
  const ParameterRecord& params = owned.record;
  const std::vector<Encounter> encounters = make_encounters(params, host, 64);
  const std::vector<double> atom_ones(static_cast<std::size_t>(params.DATA_atomsr.rows), 1.0);
  const double E = params.E_0;
  const double b = E * kElementaryCharge / params.m_w / 2;

  // Steps of each encounter (the runs are deterministic).
  std::vector<double> steps;
  for (const Encounter& e : encounters) {
    CopyState s = e.state;
    TrajectoryTrace trace;
    traced_trajectory_encounter(s, params, atom_ones, e.partner, FieldStep{E, b}, host, &trace);
    steps.push_back(static_cast<double>(trace.iterations));
  }

  double run_steps = 0;
  std::size_t next = 0;
  CopyState s;
  for (auto _ : bench) {
    bench.PauseTiming();
    s = encounters[next].state;
    bench.ResumeTiming();
    const TrajectoryOutcome out =
        traced_trajectory_encounter(s, params, atom_ones, encounters[next].partner, FieldStep{E, b}, host);
    benchmark::DoNotOptimize(out.t_m);
    run_steps += steps[next];
    next = (next + 1) % encounters.size();
  }
  bench.counters["steps_per_encounter"] = run_steps / static_cast<double>(bench.iterations());
  bench.counters["ns_per_step"] =
      benchmark::Counter(run_steps * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrajectoryEncounter)->Unit(benchmark::kMicrosecond);

// The torque of the gas molecules on an ion of n atoms, as computed twice in
// every integration step.
void BM_GasTorque(benchmark::State& bench) {
  const std::size_t nat = static_cast<std::size_t>(bench.range(0));
  std::vector<double> lj(3 * nat), dip(3 * nat), lj_sum(3 * nat, 0.0), dip_sum(3 * nat, 0.0), atoms(3 * nat);
  for (std::size_t i = 0; i < 3 * nat; ++i) {
    lj[i] = 1e-12 * std::sin(0.7 * static_cast<double>(i));
    dip[i] = 1e12 * std::cos(0.3 * static_cast<double>(i));
    atoms[i] = 1e-10 * std::sin(1.3 * static_cast<double>(i) + 0.2);
  }
  std::vector<double> scratch;
  for (auto _ : bench) {
    const Vec3 tau = gas_torque(lj, dip, 6.6e-27, lj_sum, dip_sum, atoms, scratch);
    benchmark::DoNotOptimize(tau);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GasTorque)->Arg(8)->Arg(100)->Arg(1000);

}  // namespace
BENCHMARK_MAIN();
