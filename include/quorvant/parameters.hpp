#pragma once
// The entry function's inputs (in input order, by the caller's argument
// names) and its results: the record that holds them, the table that
// describes every input, and the result arrays.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quorvant/host.hpp"
#include "quorvant/simulation_options.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

struct ParameterRecord {
  double caller = 0;                          // 1: molecular mode, otherwise sphere mode
  double m_w = 0;                             // ion mass, kg
  double threadc = 0;                         // number of ion copies (fix)
  ArrayView DATA_atomsr;                      // nat x (5..7): x y z (A), radius (A), charge (e)
  ArrayView I_minvc;                          // 3 x 3 inverse inertia tensor, body frame
  double T = 0;                               // gas temperature, K
  ArrayView m;                                // 1 x n gas masses, kg
  double mg = 0;                              // mass of a species-1 gas molecule, kg
  double dia = 0;                             // gas molecule diameter, m
  double omegax = 0, omegay = 0, omegaz = 0;  // initial angular velocity, rad/s
  double ttotal = 0;                          // flight steps per copy (fix)
  ArrayView center_of_mass;                   // 1 x 3, A
  double density = 0;                         // gas mass density, kg/m^3
  ArrayView x_x;                              // not read
  double enldom = 0;                          // factor on practdist
  double velguess = 0;                        // initial ion velocity along +x, m/s
  MutableArrayView Particlevpar;              // in/out: result 1, K x 3 written
  MutableArrayView collisionguest;            // in/out: result 2, K elements written
  double seed = 0;
  double enhance = 0;       // charge-arm factor, field-torque switch
  ArrayView I_m;            // 3 x 3 inertia tensor
  ArrayView few;            // 1 x N radius factors; N = gas molecules
  double E_0 = 0;           // constant field, V/m
  ArrayView firstfactor;    // column: r^-8 coefficients, species 1
  ArrayView secondfactor;   // column: r^-14 coefficients, species 1
  ArrayView colorvector;    // not read
  ArrayView charge_value;   // column: charges of the induced-dipole term
  double Force_const = 0;   // dipole constant, species 1
  double practdist = 0;     // contact distance before enldom, A
  double stay_in_box = 0;   // trajectory method flag
  double t_finalb = 0;      // trajectory method time budget, s
  ArrayView firstfactorb;   // as firstfactor, species 2
  ArrayView secondfactorb;  // as secondfactor, species 2
  double Force_constb = 0;  // dipole constant, species 2
  double mixture = 0;       // 1: two gas species
  double ninteger = 0;      // species-2 molecules
  double EHSS = 0;          // 1: hard-sphere model
  double multmax = 0;       // joining capacity
  double maxvel = 0;        // ion speed cap, m/s
  double t_step_multi = 0;  // gas advance / entry search interval, s
  double vgas = 0;          // gas drift along y, m/s
  double Twave = 0;         // 1: travelling-wave field
  ArrayView Efieldmatrix;   // travelling-wave table, rows = time, cols = space
  double totalspace = 0;
  double totaltime = 0;
  double frequency = 0;
  double wavelength = 0;
  double timestep = 0;   // flight step, s
  double timestep2 = 0;  // trajectory method step, s
  double to_surface = 0;
  double velpotincrease = 0;
};

// One extent of an input: exactly `bound`, or (variable) any value from 0 up
// to `bound`.
struct Extent {
  std::int64_t bound = 1;
  bool variable = false;
};
constexpr Extent exactly(std::int64_t n) { return {n, false}; }
constexpr Extent at_most(std::int64_t n) { return {n, true}; }

// The shapes one input may take.
struct ShapeRule {
  Extent rows;
  Extent cols;
};

// How an input is held: a number, a read-only view, or a writable view that
// the entry function fills with a result.
enum class InputKind { scalar, array, in_out_array };

// One input: its name, where the record holds it and the shapes it may take.
// Exactly the member of its kind is set.
struct InputSpec {
  const char* name = nullptr;
  InputKind kind = InputKind::scalar;
  double ParameterRecord::*scalar = nullptr;
  ArrayView ParameterRecord::*array = nullptr;
  MutableArrayView ParameterRecord::*in_out_array = nullptr;
  ShapeRule shape;
};

// The largest admissible inputs.
inline constexpr std::int64_t kMaxAtoms = 150000;        // rows of DATA_atomsr and the per-atom columns
inline constexpr std::int64_t kMaxGasMolecules = 10000;  // elements of m and few
inline constexpr std::int64_t kMaxCopies = 256;          // rows of Particlevpar, extents of collisionguest
inline constexpr std::int64_t kMaxWaveSamples = 100;     // extents of Efieldmatrix

// The words the rows of the table are written in; the kind of an input
// follows from the type of its member, a scalar is always 1x1.
namespace input_table {
constexpr InputSpec input(const char* name, double ParameterRecord::*member) {
  return {name, InputKind::scalar, member, nullptr, nullptr, {exactly(1), exactly(1)}};
}
constexpr InputSpec input(const char* name, ArrayView ParameterRecord::*member, Extent rows, Extent cols) {
  return {name, InputKind::array, nullptr, member, nullptr, {rows, cols}};
}
constexpr InputSpec input(const char* name, MutableArrayView ParameterRecord::*member, Extent rows, Extent cols) {
  return {name, InputKind::in_out_array, nullptr, nullptr, member, {rows, cols}};
}
using P = ParameterRecord;
inline constexpr Extent kPerAtom = at_most(kMaxAtoms);
inline constexpr Extent kOne = exactly(1);
}  // namespace input_table

// Every input in input order (1-based input number = index + 1). The
// parameter files, the module's argument checks and their messages are all
// made from this table: an input is added here and in ParameterRecord.
inline constexpr auto kInputs = [] {
  using namespace input_table;
  return std::to_array<InputSpec>({
      input("caller", &P::caller),
      input("m_w", &P::m_w),
      input("threadc", &P::threadc),
      input("DATA_atomsr", &P::DATA_atomsr, kPerAtom, at_most(7)),
      input("I_minvc", &P::I_minvc, exactly(3), exactly(3)),
      input("T", &P::T),
      input("m", &P::m, kOne, at_most(kMaxGasMolecules)),
      input("mg", &P::mg),
      input("dia", &P::dia),
      input("omegax", &P::omegax),
      input("omegay", &P::omegay),
      input("omegaz", &P::omegaz),
      input("ttotal", &P::ttotal),
      input("center_of_mass", &P::center_of_mass, kOne, exactly(3)),
      input("density", &P::density),
      input("x_x", &P::x_x, kPerAtom, exactly(3)),
      input("enldom", &P::enldom),
      input("velguess", &P::velguess),
      input("Particlevpar", &P::Particlevpar, at_most(kMaxCopies), at_most(3)),
      input("collisionguest", &P::collisionguest, at_most(kMaxCopies), at_most(kMaxCopies)),
      input("seed", &P::seed),
      input("enhance", &P::enhance),
      input("I_m", &P::I_m, exactly(3), exactly(3)),
      input("few", &P::few, kOne, at_most(kMaxGasMolecules)),
      input("E_0", &P::E_0),
      input("firstfactor", &P::firstfactor, kPerAtom, kOne),
      input("secondfactor", &P::secondfactor, kPerAtom, kOne),
      input("colorvector", &P::colorvector, kPerAtom, kOne),
      input("charge_value", &P::charge_value, kPerAtom, kOne),
      input("Force_const", &P::Force_const),
      input("practdist", &P::practdist),
      input("stay_in_box", &P::stay_in_box),
      input("t_finalb", &P::t_finalb),
      input("firstfactorb", &P::firstfactorb, kPerAtom, kOne),
      input("secondfactorb", &P::secondfactorb, kPerAtom, kOne),
      input("Force_constb", &P::Force_constb),
      input("mixture", &P::mixture),
      input("ninteger", &P::ninteger),
      input("EHSS", &P::EHSS),
      input("multmax", &P::multmax),
      input("maxvel", &P::maxvel),
      input("t_step_multi", &P::t_step_multi),
      input("vgas", &P::vgas),
      input("Twave", &P::Twave),
      input("Efieldmatrix", &P::Efieldmatrix, at_most(kMaxWaveSamples), at_most(kMaxWaveSamples)),
      input("totalspace", &P::totalspace),
      input("totaltime", &P::totaltime),
      input("frequency", &P::frequency),
      input("wavelength", &P::wavelength),
      input("timestep", &P::timestep),
      input("timestep2", &P::timestep2),
      input("to_surface", &P::to_surface),
      input("velpotincrease", &P::velpotincrease),
  });
}();
inline constexpr int kInputCount = static_cast<int>(kInputs.size());

// The input names in input order.
inline constexpr auto kInputNames = [] {
  std::array<const char*, kInputs.size()> names{};
  for (std::size_t i = 0; i < kInputs.size(); ++i) names[i] = kInputs[i].name;
  return names;
}();

// The 1-based number of the input called `name`, 0 for no input.
constexpr int input_number(std::string_view name) {
  for (std::size_t i = 0; i < kInputs.size(); ++i)
    if (name == kInputs[i].name) return static_cast<int>(i + 1);
  return 0;
}

// The result names in output order. Results 1 and 2 are the in/out inputs
// of the same names.
inline constexpr auto kResultNames = std::to_array<const char*>(
    {"Particlevpar", "collisionguest", "vel_track", "pos_track", "omega_track", "step_time", "carry_time"});
inline constexpr int kResultCount = static_cast<int>(kResultNames.size());

// A result array whose storage comes from a host's allocator (so that a host
// can adopt it without a copy). Move-only.
class HostArray {
 public:
  HostArray() = default;
  HostArray(HostServices& host, std::vector<std::int64_t> dims);
  HostArray(const HostArray&) = delete;
  HostArray& operator=(const HostArray&) = delete;
  HostArray(HostArray&& other) noexcept;
  HostArray& operator=(HostArray&& other) noexcept;
  ~HostArray();

  const std::vector<std::int64_t>& dims() const { return dims_; }
  std::size_t numel() const;
  double* data() { return data_; }
  const double* data() const { return data_; }
  // Gives up ownership of the storage (the host now owns it).
  double* release();

 private:
  std::vector<std::int64_t> dims_;
  double* data_ = nullptr;
  HostServices* owner_ = nullptr;
};

// Results 3 to 7; results 1 and 2 are the in/out inputs Particlevpar and
// collisionguest of the ParameterRecord, written in place. A call that
// keeps every M-th step only (track_every = M) has fix(S / M) in place of S
// in results 3 to 6, and none of them when M is 0.
struct ResultArrays {
  HostArray vel_track;    // 3 x S x K  (no storage when track_every is 0)
  HostArray pos_track;    // 3 x S x K  (no storage when track_every is 0)
  HostArray omega_track;  // 3 x S x K  (no storage when track_every is 0)
  HostArray step_time;    // S x K      (no storage when track_every is 0)
  HostArray carry_time;   // 1 x K
  // Not among the 7 results: the ion's orientation quaternion after every
  // step (4 x S x K, scalar part first), kept only in molecular mode when the
  // run options ask for it; and the rotation scheme that ran.
  HostArray quat_track;
  // Not among the 7 results either: for every step of every copy (3 x S x K,
  // kept when the run options ask for it and every step is kept), the
  // encounters with a gas molecule that ended in that step: their number,
  // the sum of g^2 and the sum of g^2 (1 - cos chi), g the relative speed
  // at entry into the interaction sphere (m/s) and chi the angle between
  // the relative velocities at entry and exit.
  HostArray encounter_track;
  RotationScheme rotation = RotationScheme::written;
  double force_cutoff = 0;  // the force cut-off radius that ran, m (SimulationOptions); 0: the exact field
  // copy_finished[k-1] is 1 once copy k has written its summary. Lets a front
  // end keep the copies that finished when a run is interrupted.
  std::vector<std::uint8_t> copy_finished;
  std::int64_t track_every = 1;  // the step histories kept: steps M, 2M, ...; 0: none

  bool has_tracks() const { return track_every > 0; }
};

}  // namespace quorvant
