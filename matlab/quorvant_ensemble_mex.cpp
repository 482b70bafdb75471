// quorvant_ensemble_mex (list) -> [conformers, mean]
//
// The table of a conformer ensemble for Octave and MATLAB, by the command
// line's own code (`quorvant ensemble`): list is the path of DIR/ensemble.json;
// conformers a structure array with one element per conformer (name, title,
// result, energy_kJ_per_mol, weight, cross_section_from, cross_section,
// cross_section_error, reduced_mobility, reduced_mobility_error, copies,
// effective_temperature, warnings), mean a structure (cross_section, error)
// with the Boltzmann-weighted mean, or [] unless every conformer has an
// energy. NaN where a figure is not given.

#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "analysis/ensemble_table.hpp"
#include "mex.h"
#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"

namespace {

using namespace quorvant;

constexpr const char* kName = "quorvant_ensemble_mex";

[[noreturn]] void reject(const std::string& what) {
  host_raise_error(kBadInputIdentifier, std::string(kName) + ": " + what);
}

std::string text_of(const mxArray* array) {
  if (!mxIsChar(array) || mxGetM(array) > 1) reject("the list must be a file name (a character row)");
  char* chars = mxArrayToString(array);
  if (chars == nullptr) reject("the list must be a file name (a character row)");
  std::string text(chars);
  mxFree(chars);
  return text;
}

void tabulate(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 1) reject("1 input required (the ensemble list)");
  const EnsembleList list = read_ensemble_list(text_of(prhs[0]));
  std::vector<EnsembleRow> rows;
  for (const EnsembleEntry& entry : list.entries) rows.push_back(ensemble_row(list, entry));
  const WeightedMean mean = boltzmann_mean(rows, list.temperature);

  const char* fields[] = {"name",
                          "title",
                          "result",
                          "energy_kJ_per_mol",
                          "weight",
                          "cross_section_from",
                          "cross_section",
                          "cross_section_error",
                          "reduced_mobility",
                          "reduced_mobility_error",
                          "copies",
                          "effective_temperature",
                          "warnings"};
  const int field_count = static_cast<int>(sizeof fields / sizeof fields[0]);
  mxArray* table = mxCreateStructMatrix(1, rows.size(), field_count, fields);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const EnsembleRow& r = rows[i];
    mxSetField(table, i, "name", mxCreateString(r.name.c_str()));
    mxSetField(table, i, "title", mxCreateString(r.title.c_str()));
    mxSetField(table, i, "result", mxCreateString(r.result_path.c_str()));
    mxSetField(table, i, "energy_kJ_per_mol", mxCreateDoubleScalar(r.energy ? *r.energy : std::nan("")));
    mxSetField(table, i, "weight", mxCreateDoubleScalar(mean.defined ? r.weight : std::nan("")));
    mxSetField(table, i, "cross_section_from", mxCreateString(r.figure.c_str()));
    mxSetField(table, i, "cross_section", mxCreateDoubleScalar(r.cross_section));
    mxSetField(table, i, "cross_section_error", mxCreateDoubleScalar(r.cross_section_error));
    mxSetField(table, i, "reduced_mobility", mxCreateDoubleScalar(r.reduced_mobility));
    mxSetField(table, i, "reduced_mobility_error", mxCreateDoubleScalar(r.reduced_mobility_error));
    mxSetField(table, i, "copies", mxCreateDoubleScalar(r.copies));
    mxSetField(table, i, "effective_temperature", mxCreateDoubleScalar(r.effective_temperature));
    mxArray* warnings = mxCreateCellMatrix(1, r.warnings.size());
    for (std::size_t w = 0; w < r.warnings.size(); ++w) mxSetCell(warnings, w, mxCreateString(r.warnings[w].c_str()));
    mxSetField(table, i, "warnings", warnings);
  }
  plhs[0] = table;
  if (nlhs > 1) {
    if (mean.defined) {
      const char* mean_fields[] = {"cross_section", "error"};
      mxArray* m = mxCreateStructMatrix(1, 1, 2, mean_fields);
      mxSetField(m, 0, "cross_section", mxCreateDoubleScalar(mean.cross_section));
      mxSetField(m, 0, "error", mxCreateDoubleScalar(mean.error));
      plhs[1] = m;
    } else {
      plhs[1] = mxCreateDoubleMatrix(0, 0, mxREAL);
    }
  }
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The host's error call does not return: the message is kept in plain
  // buffers and every other resource is released first.
  char identifier[128] = {};
  char message[2048] = {};
  try {
    tabulate(nlhs, plhs, nrhs, prhs);
    return;
  } catch (const quorvant::HostError& e) {
    std::snprintf(identifier, sizeof identifier, "%s", e.identifier().c_str());
    std::snprintf(message, sizeof message, "%s", e.what());
  } catch (const std::bad_alloc&) {
    std::snprintf(identifier, sizeof identifier, "quorvant:outOfMemory");
    std::snprintf(message, sizeof message, "%s: out of memory", kName);
  } catch (const std::exception& e) {
    std::snprintf(identifier, sizeof identifier, "quorvant:runTime");
    std::snprintf(message, sizeof message, "%s", e.what());
  }
  mexErrMsgIdAndTxt(identifier, "%s", message);
}
