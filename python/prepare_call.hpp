#pragma once
// quorvant.prepare: the inputs of a study built from an ion's structure file
// and the conditions of the experiment, as `quorvant prepare` builds them.

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvant::python {

// Every field is filled by the module's keywords, whose defaults are the
// command's (study::StudyOptions).
struct PrepareRequest {
  std::string structure_path;
  std::optional<std::string> format;  // a name of study::format_names(); None: from the extension
  std::string gas;
  std::optional<std::string> mixture;  // GAS=FRACTION
  double temperature = 0;
  double pressure = 0;
  std::optional<double> reduced_field;
  std::optional<double> field;
  std::string model;  // a name study::model_from_name reads
  std::optional<double> charge;
  std::optional<long> gas_count;  // None: the study's default (study::StudyOptions)
  long copies = 0;
  std::optional<long> steps;
  std::optional<double> time_ns;
  double seed = 0;
  std::optional<double> practdist;
  std::optional<std::string> lj_path;
  std::optional<std::string> output_path;  // also write the parameter file here
};

// A dict of the 53 inputs and "description" (where each value comes from).
pybind11::dict prepare_study(const PrepareRequest& request);

// quorvant.prepare_many: one such dict per conformer of the files (the
// request's structure_path and output_path are not read), with the
// energies (a file, or energy_field "NAME:UNIT", the conformers' data item)
// given to the list that output_dir receives beside the studies.
pybind11::list prepare_many(const PrepareRequest& request, const std::vector<std::string>& paths,
                            const std::optional<std::string>& energies_path,
                            const std::optional<std::string>& energy_field,
                            const std::optional<std::string>& output_dir);

}  // namespace quorvant::python
