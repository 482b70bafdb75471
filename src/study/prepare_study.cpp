// Building the 53 inputs of a study from a structure and conditions: the
// options checked, the values derived, the inputs assembled and described.

#include <cmath>
#include <cstdio>
#include <string>

#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"
#include "study/study.hpp"
#include "study/study_values.hpp"

namespace quorvant::study {

void refuse_study(const std::string& message) { host_raise_error(kBadInputIdentifier, message); }

std::string short_number(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.6g", x);
  return buffer;
}

double flight_steps_of(double time_ns, double step) { return std::ceil(time_ns * 1e-9 / step - 1e-9); }

PreparedStudy prepare_study(const Structure& structure, const StudyOptions& options) {
  PreparedStudy out;
  StudyValues values;
  values.gases = check_study_options(structure, options);
  derive_ion_and_gas(structure, options, values, out.notes);
  derive_scales(options, values);
  out.total_charge = values.total_charge;
  out.inputs = assemble_study_inputs(options, values);
  out.inputs.description = study_description(structure, options, values);
  // A new study runs the scheme that keeps the rotational energy; the file
  // says so, and the front ends run by it (docs/rotation.md).
  out.inputs.rotation = kStudyRotation;
  return out;
}

}  // namespace quorvant::study
