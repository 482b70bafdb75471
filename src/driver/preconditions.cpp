// The conditions the simulation relies on, checked before anything is
// simulated. Each failure names the input at fault.

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "motion/modes.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

// Stops a run with a message when its inputs would break an assumption of the simulation.
// check_preconditions goes from the counts to the arrays sized by them, then to the gas, and last
// to the inputs that matter just in certain modes. The small check functions compare one input
// with its rule and end in reject, which does not return, so the first failure is the one reported
// and later checks can rely on earlier ones.
[[noreturn]] void reject(const std::string& message) { host_raise_error(kBadInputIdentifier, "Quorvant: " + message); }

std::string size_text(const ArrayView& a) {
  std::ostringstream out;
  out << a.rows << "x" << a.cols;
  return out.str();
}

// 17 significant digits are enough to tell any two doubles apart, so a value just outside a limit
// is not printed as the limit itself.
std::string number_text(double x) {
  std::ostringstream out;
  out.precision(17);
  out << x;
  return out.str();
}

// A count input (threadc, ttotal): finite and not negative.
void check_count(const char* name, double value) {
  // NaN has to be tested first because it compares false with everything and would pass the sign
  // test. -Inf is caught as negative, which leaves +Inf for the last test.
  if (std::isnan(value)) reject(std::string("input '") + name + "' is NaN; it must be a count of at least 0");
  if (value < 0) reject(std::string("input '") + name + "' must not be negative (it is " + number_text(value) + ")");
  if (std::isinf(value)) reject(std::string("input '") + name + "' must be finite");
}

void check_exact_size(const char* name, const ArrayView& a, std::int64_t rows, std::int64_t cols) {
  if (a.rows != rows || a.cols != cols) {
    reject(std::string("input '") + name + "' must be " + std::to_string(rows) + "x" + std::to_string(cols) +
           " (it is " + size_text(a) + ")");
  }
}

// A per-atom coefficient vector: one entry for every atom, or a single entry
// that applies to all.
void check_per_atom(const char* name, const ArrayView& a, std::int64_t nat) {
  // With nat = 3, lengths 1 and 3 pass while 0 and 2 are rejected.
  if (a.numel() != 1 && a.numel() != nat) {
    reject(std::string("input '") + name + "' must have 1 or " + std::to_string(nat) +
           " elements (one per row of DATA_atomsr); it has " + std::to_string(a.numel()));
  }
}

// Travelling-wave samples per period or wavelength: between 1 and the table's extent.
void check_samples(const char* name, double value, std::int64_t extent, const char* extent_name) {
  // The upper limit is the size of the matching dimension of Efieldmatrix, so a count of samples
  // cannot run past the table. Fractions within the range pass.
  if (!std::isfinite(value) || value < 1 || value > static_cast<double>(extent)) {
    reject(std::string("input '") + name + "' (" + number_text(value) + ") must lie between 1 and the " + extent_name +
           " of Efieldmatrix (" + std::to_string(extent) + ") when Twave is 1");
  }
}

}  // namespace

// The order matters: K is used below as a finite, non-negative number, which holds only after
// check_count has accepted threadc.
void check_preconditions(const ParameterRecord& params) {
  check_count("threadc", params.threadc);
  check_count("ttotal", params.ttotal);
  // Fractions are dropped, so threadc = 2.9 asks for 2 copies and 0.7 for none.
  const double K = std::trunc(params.threadc);
  // The step histories hold 3 * fix(ttotal) * K values; keep that count exact.
  if (3 * std::trunc(params.ttotal) * K > 0x1p50) {
    // The limit is 2^50, about 1.1e15 values, well inside the range where a double holds every
    // integer exactly.
    reject(
        "inputs 'ttotal' and 'threadc' ask for more step history than can be stored (3 * fix(ttotal) * "
        "fix(threadc) = " +
        number_text(3 * std::trunc(params.ttotal) * K) + " values)");
  }

  // Extra rows are accepted. With K = 0 this test passes even for an empty array, and the column
  // test below is skipped.
  if (K > static_cast<double>(params.Particlevpar.rows)) {
    reject("input 'Particlevpar' must have at least fix(threadc) = " + number_text(K) + " rows (it has " +
           std::to_string(params.Particlevpar.rows) + ")");
  }
  if (K > 0 && params.Particlevpar.cols != 3) {
    reject("input 'Particlevpar' must have 3 columns (it is " + size_text(params.Particlevpar.view()) + ")");
  }
  if (K > static_cast<double>(params.collisionguest.numel())) {
    reject("input 'collisionguest' must have at least fix(threadc) = " + number_text(K) + " elements (it has " +
           std::to_string(params.collisionguest.numel()) + ")");
  }

  const ArrayView& atoms = params.DATA_atomsr;
  // The set-up reads columns 1 to 3 as position and column 5 as charge; columns after the fifth
  // are allowed.
  if (atoms.cols < 5) {
    reject("input 'DATA_atomsr' must have at least 5 columns (x, y, z, radius, charge); it is " + size_text(atoms));
  }
  check_exact_size("I_minvc", params.I_minvc, 3, 3);
  check_exact_size("I_m", params.I_m, 3, 3);
  check_exact_size("center_of_mass", params.center_of_mass, 1, 3);

  const std::int64_t gas_count = params.few.numel();
  // The set-up takes the radius of the first molecule for its placement, so an empty gas has
  // nothing to start from.
  if (gas_count < 1) reject("input 'few' must have at least one element (one per gas molecule)");
  const bool molecular = is_molecular(params);
  // Sphere mode needs a mass entry for every molecule; a longer m is accepted.
  if (!molecular && params.m.numel() < gas_count) {
    reject("input 'm' must have at least numel(few) = " + std::to_string(gas_count) +
           " elements in sphere mode (it has " + std::to_string(params.m.numel()) + ")");
  }
  if (has_gas_mixture(params)) {
    if (params.m.numel() < 1) reject("input 'm' must have at least one element when mixture is 1");
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too. With
    // 100 molecules, 0 and 100 are both valid and mean that one of the two species is absent.
    if (!(params.ninteger >= 0 && params.ninteger <= static_cast<double>(gas_count))) {
      reject("input 'ninteger' (" + number_text(params.ninteger) +
             ") must lie between 0 and numel(few) = " + std::to_string(gas_count) + " when mixture is 1");
    }
  }

  // A flight step of infinite length never ends.
  if (params.timestep == HUGE_VAL) reject("input 'timestep' must not be +Inf: a flight step would never end");

  if (molecular) {
    if (atoms.rows < 1) reject("input 'DATA_atomsr' must have at least one atom when caller is 1");
    // The two atom models need different inputs: the hard-sphere one is checked for its radii, the
    // other for its time step and coefficient vectors.
    if (uses_hard_sphere_atoms(params)) {
      // An atom sphere of infinite radius holds its gas particle for ever.
      for (std::int64_t i = 1; i <= atoms.rows; ++i) {
        if (std::isinf(atoms.at(i, 4))) {
          reject("input 'DATA_atomsr' has an infinite atom radius (column 4) in row " + std::to_string(i) +
                 "; the hard-sphere model (EHSS 1) needs finite radii");
        }
      }
    } else {
      // With a step of 0, NaN or -Inf the integration never ends; a negative one runs backwards in time.
      if (!(params.timestep2 > 0)) {
        reject("input 'timestep2' must be greater than 0 for the trajectory method (caller 1, EHSS not 1); it is " +
               number_text(params.timestep2));
      }
      check_per_atom("firstfactor", params.firstfactor, atoms.rows);
      check_per_atom("secondfactor", params.secondfactor, atoms.rows);
      check_per_atom("charge_value", params.charge_value, atoms.rows);
      // The second set of coefficients is checked just for a mixture, so a single gas may leave it
      // at any size.
      if (has_gas_mixture(params)) {
        check_per_atom("firstfactorb", params.firstfactorb, atoms.rows);
        check_per_atom("secondfactorb", params.secondfactorb, atoms.rows);
      }
    }
  }

  // Without the travelling wave these inputs are not looked at, and Efieldmatrix may be empty.
  if (uses_travelling_wave(params)) {
    check_samples("totaltime", params.totaltime, params.Efieldmatrix.rows, "row count");
    check_samples("totalspace", params.totalspace, params.Efieldmatrix.cols, "column count");
    if (!std::isfinite(params.frequency)) reject("input 'frequency' must be finite when Twave is 1");
    // Zero is refused along with NaN and the infinities, but a negative wavelength passes.
    if (!std::isfinite(params.wavelength) || params.wavelength == 0) {
      reject("input 'wavelength' must be finite and non-zero when Twave is 1");
    }
  }
}

}  // namespace quorvant
