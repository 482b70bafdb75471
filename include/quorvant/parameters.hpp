#pragma once
// The entry function's 53 inputs (in input order, by the caller's argument
// names) and its 7 results.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "quorvant/host.hpp"
#include "quorvant/types.hpp"

namespace quorvant {

struct ParameterRecord {
  double caller = 0;                 // 1: molecular mode, otherwise sphere mode
  double m_w = 0;                    // ion mass, kg
  double threadc = 0;                // number of ion copies (fix)
  ArrayView DATA_atomsr;             // nat x (5..7): x y z (A), radius (A), charge (e)
  ArrayView I_minvc;                 // 3 x 3 inverse inertia tensor, body frame
  double T = 0;                      // gas temperature, K
  ArrayView m;                       // 1 x n gas masses, kg
  double mg = 0;                     // mass of a species-1 gas molecule, kg
  double dia = 0;                    // gas molecule diameter, m
  double omegax = 0, omegay = 0, omegaz = 0;  // initial angular velocity, rad/s
  double ttotal = 0;                 // flight steps per copy (fix)
  ArrayView center_of_mass;          // 1 x 3, A
  double density = 0;                // gas mass density, kg/m^3
  ArrayView x_x;                     // not read
  double enldom = 0;                 // factor on practdist
  double velguess = 0;               // initial ion velocity along +x, m/s
  MutableArrayView Particlevpar;     // in/out: result 1, K x 3 written
  MutableArrayView collisionguest;   // in/out: result 2, K elements written
  double seed = 0;
  double enhance = 0;                // charge-arm factor, field-torque switch
  ArrayView I_m;                     // 3 x 3 inertia tensor
  ArrayView few;                     // 1 x N radius factors; N = gas molecules
  double E_0 = 0;                    // constant field, V/m
  ArrayView firstfactor;             // column: r^-8 coefficients, species 1
  ArrayView secondfactor;            // column: r^-14 coefficients, species 1
  ArrayView colorvector;             // not read
  ArrayView charge_value;            // column: charges of the induced-dipole term
  double Force_const = 0;            // dipole constant, species 1
  double practdist = 0;              // contact distance before enldom, A
  double stay_in_box = 0;            // trajectory method flag
  double t_finalb = 0;               // trajectory method time budget, s
  ArrayView firstfactorb;            // as firstfactor, species 2
  ArrayView secondfactorb;           // as secondfactor, species 2
  double Force_constb = 0;           // dipole constant, species 2
  double mixture = 0;                // 1: two gas species
  double ninteger = 0;               // species-2 molecules
  double EHSS = 0;                   // 1: hard-sphere model
  double multmax = 0;                // joining capacity
  double maxvel = 0;                 // ion speed cap, m/s
  double t_step_multi = 0;           // gas advance / entry search interval, s
  double vgas = 0;                   // gas drift along y, m/s
  double Twave = 0;                  // 1: travelling-wave field
  ArrayView Efieldmatrix;            // travelling-wave table, rows = time, cols = space
  double totalspace = 0;
  double totaltime = 0;
  double frequency = 0;
  double wavelength = 0;
  double timestep = 0;               // flight step, s
  double timestep2 = 0;              // trajectory method step, s
  double to_surface = 0;
  double velpotincrease = 0;
};

// The 53 input names in input order (1-based input number = index + 1).
extern const std::array<const char*, 53> kInputNames;
// The 7 result names in output order.
extern const std::array<const char*, 7> kResultNames;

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
// collisionguest of the ParameterRecord, written in place.
struct ResultArrays {
  HostArray vel_track;     // 3 x S x K
  HostArray pos_track;     // 3 x S x K
  HostArray omega_track;   // 3 x S x K
  HostArray step_time;     // S x K
  HostArray carry_time;    // 1 x K
  // copy_finished[k-1] is 1 once copy k has written its summary. Lets a front
  // end keep the copies that finished when a run is interrupted.
  std::vector<std::uint8_t> copy_finished;
};

}  // namespace quorvant
