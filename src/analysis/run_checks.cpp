// Checks of physical sense before a run.

#include "analysis/run_checks.hpp"

#include <cmath>
#include <cstdio>

#include "motion/modes.hpp"
#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"

namespace quorvant {

namespace {

// Judges the inputs of a run in two grades: check_physical_sense raises an error on values no run
// can use, and physical_warnings collects texts about values that are possible but doubtful. The
// require_ helpers carry the first grade and put the input's name, meaning and value in the
// message, printed through number to six significant digits. Neither function changes the
// parameters, and they do not depend on each other's results.
std::string number(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.6g", x);
  return buffer;
}

void require_positive(const std::string& name, double value, const char* meaning) {
  // The test is negated as a whole so that NaN, which fails each comparison, is refused along with
  // infinities, zero and negative values.
  if (!(std::isfinite(value) && value > 0)) {
    host_raise_error(kBadInputIdentifier,
                     "input '" + name + "' (" + meaning + ") must be positive and finite; it is " + number(value));
  }
}

void require_finite(const std::string& name, double value, const char* meaning) {
  if (!std::isfinite(value)) {
    host_raise_error(kBadInputIdentifier,
                     "input '" + name + "' (" + meaning + ") must be a finite number; it is " + number(value));
  }
}

void require_not_negative(const std::string& name, double value, const char* meaning) {
  if (!(std::isfinite(value) && value >= 0)) {
    host_raise_error(kBadInputIdentifier,
                     "input '" + name + "' (" + meaning + ") must be finite and not negative; it is " + number(value));
  }
}

}  // namespace

// The first bad input ends the check with an error, so a set with several faults names them one
// run at a time, in the order below.
void check_physical_sense(const ParameterRecord& params) {
  require_positive("m_w", params.m_w, "the ion mass, kg");
  require_positive("mg", params.mg, "the gas molecule mass, kg");
  const std::int64_t gas_count = params.few.numel();
  // Sphere mode reads the mass of every molecule, a mixture the first one.
  std::int64_t read = is_molecular(params) ? 0 : std::min(gas_count, params.m.numel());
  // A molecular run with a mixture starts from 0 and is raised to 1, so its first mass is checked;
  // an empty m leaves nothing to check.
  if (has_gas_mixture(params) && read < 1 && params.m.numel() > 0) read = 1;
  for (std::int64_t j = 1; j <= read; ++j) {
    require_positive(read == 1 ? std::string("m(1)") : "m(" + std::to_string(j) + ")", params.m.element(j),
                     "a gas molecule mass, kg");
  }
  require_positive("T", params.T, "the gas temperature, K");
  require_positive("density", params.density, "the gas mass density, kg/m^3");
  require_positive("timestep", params.timestep, "the flight step, s");
  // NaN here ran without a single collision (practdist) or ended in a
  // misleading error about the burn-in (E_0).
  require_not_negative("dia", params.dia, "the gas molecule diameter, m");
  require_not_negative("practdist", params.practdist, "the ion-gas contact distance, A");
  require_finite("E_0", params.E_0, "the constant field, V/m");
}

std::vector<std::string> physical_warnings(const ParameterRecord& params) {
  std::vector<std::string> warnings;
  // Matrices of any other shape are passed over, since the product below reads 3 x 3 elements of
  // both.
  if (params.I_m.rows == 3 && params.I_m.cols == 3 && params.I_minvc.rows == 3 && params.I_minvc.cols == 3) {
    // Largest element of I_m * I_minvc - 1.
    double error = 0;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        double sum = 0;
        for (int k = 1; k <= 3; ++k) sum += params.I_m.at(i, k) * params.I_minvc.at(k, j);
        error = std::fmax(error, std::fabs(sum - (i == j ? 1.0 : 0.0)));
        if (std::isnan(sum)) error = NAN;
      }
    }
    // The limit is absolute, on elements of a product that should be 0 or 1: a diagonal element of
    // 1.00001 is 1e-5 off and draws the warning.
    if (!(error <= 1e-6)) {
      warnings.push_back("I_minvc is not the inverse of I_m (I_m * I_minvc differs from the identity by " +
                         number(error) + ")");
    }
  }
  if (is_molecular(params) && params.center_of_mass.numel() == 3) {
    const double x = params.center_of_mass.element(1), y = params.center_of_mass.element(2),
                 z = params.center_of_mass.element(3);
    const double off = std::sqrt(x * x + y * y + z * z);
    // A centre at (0.03, 0.04, 0) is 0.05 A off and is reported. The negated comparison also
    // reports a NaN coordinate.
    if (!(off <= 0.01)) {
      warnings.push_back("center_of_mass is " + number(off) +
                         " A from the origin: the rotation turns the atom "
                         "table about the origin, so the atoms should be given relative to their centre of mass");
    }
  }
  // Both lengths count gas molecules. check_physical_sense stops at the shorter one, so a mismatch
  // shows up here and not there.
  if (params.few.numel() != params.m.numel()) {
    warnings.push_back("few has " + std::to_string(params.few.numel()) + " elements but m has " +
                       std::to_string(params.m.numel()) + " (one each per gas molecule)");
  }
  return warnings;
}

}  // namespace quorvant
