// quorvant_summary_mex (params, results, charge, burn_in_ns) -> [text, summary]
//
// The command line's summary of a run for Octave and MATLAB: the same code
// computes it, so the figures are the same. params: a structure with the 53
// inputs as fields (checked as the positional call checks them), threadc
// the copy count K of the results; results: a structure with pos_track
// (3 x S x K) and step_time (S x K), as quorvant_run returns it, and, after
// a scheme other than the written one, rotation and rotation_source (the
// scheme's name and "parameters" or "option"). charge 0
// and burn_in_ns below 0 mean the defaults. Returns the text the command
// line prints and a structure with one field per figure.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "analysis/summary.hpp"
#include "mex.h"
#include "mex/input_check.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/quorvant.hpp"

namespace {

using namespace quorvant;

constexpr const char* kName = "quorvant_summary_mex";

[[noreturn]] void reject(const std::string& what) {
  host_raise_error(kBadInputIdentifier, std::string(kName) + ": " + what);
}

mexrt::InputDescriptor describe(const mxArray* array) {
  mexrt::InputDescriptor d;
  d.class_name = mxGetClassName(array);
  d.is_complex = mxIsComplex(array);
  d.is_sparse = mxIsSparse(array);
  const mwSize* dims = mxGetDimensions(array);
  d.dims.assign(dims, dims + mxGetNumberOfDimensions(array));
  if (mxIsDouble(array) && !d.is_complex && !d.is_sparse) d.data = static_cast<double*>(mxGetData(array));
  return d;
}

// The text of results.name, or "" when results has no such field.
std::string text_field(const mxArray* results, const char* name) {
  const mxArray* field = mxGetField(results, 0, name);
  if (field == nullptr) return "";
  if (!mxIsChar(field)) reject(std::string("results.") + name + " must be text");
  std::vector<char> text(mxGetNumberOfElements(field) + 1);
  mxGetString(field, text.data(), text.size());
  return text.data();
}

const mxArray* field_of(const mxArray* s, const char* structure, const char* name) {
  const mxArray* field = mxGetField(s, 0, name);
  if (field == nullptr) reject(std::string(structure) + " has no field '" + name + "'");
  return field;
}

// A real double array of results with numel elements, copied into a
// result array of the given extents.
HostArray result_array(const mxArray* results, const char* name, std::vector<std::int64_t> dims,
                       HostServices& storage) {
  const mxArray* field = field_of(results, "results", name);
  std::int64_t numel = 1;
  for (std::int64_t d : dims) numel *= d;
  if (!mxIsDouble(field) || mxIsComplex(field) || mxIsSparse(field) ||
      static_cast<std::int64_t>(mxGetNumberOfElements(field)) != numel) {
    std::string extents;
    for (std::int64_t d : dims) {
      if (!extents.empty()) extents += 'x';
      extents += std::to_string(d);
    }
    reject(std::string("results.") + name + " must be a real double array of " + extents +
           " elements (fix(ttotal) steps of fix(threadc) copies)");
  }
  HostArray array(storage, std::move(dims));
  if (numel > 0) std::memcpy(array.data(), mxGetData(field), static_cast<std::size_t>(numel) * sizeof(double));
  return array;
}

mxArray* figures_structure(const PhysicalSummary& summary) {
  const std::vector<SummaryFigure> figures = summary_figures(summary);
  const std::vector<SummaryText> texts = summary_texts(summary);
  std::vector<const char*> names;
  for (const SummaryFigure& f : figures) names.push_back(f.name);
  for (const SummaryText& t : texts) names.push_back(t.name);
  mxArray* s = mxCreateStructMatrix(1, 1, static_cast<int>(names.size()), names.data());
  for (const SummaryFigure& f : figures) mxSetField(s, 0, f.name, mxCreateDoubleScalar(f.value));
  for (const SummaryText& t : texts) {
    mxArray* value = nullptr;
    switch (t.kind) {
      case SummaryText::Kind::truth:
        value = mxCreateLogicalScalar(t.truth);
        break;
      case SummaryText::Kind::text:
        value = mxCreateString(t.lines.front().c_str());
        break;
      case SummaryText::Kind::list:
        value = mxCreateCellMatrix(1, t.lines.size());
        for (std::size_t i = 0; i < t.lines.size(); ++i) mxSetCell(value, i, mxCreateString(t.lines[i].c_str()));
        break;
    }
    mxSetField(s, 0, t.name, value);
  }
  return s;
}

void summarise(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (nrhs != 4) reject("4 inputs required (params, results, charge, burn_in_ns)");
  if (nlhs > 2) reject("at most 2 outputs (text, summary)");
  if (!mxIsStruct(prhs[0]) || mxGetNumberOfElements(prhs[0]) != 1) reject("params must be a scalar structure");
  if (!mxIsStruct(prhs[1]) || mxGetNumberOfElements(prhs[1]) != 1) reject("results must be a scalar structure");
  for (int i = 2; i < 4; ++i) {
    if (!mxIsDouble(prhs[i]) || mxGetNumberOfElements(prhs[i]) != 1) reject("charge and burn_in_ns must be numbers");
  }
  const int field_count = mxGetNumberOfFields(prhs[0]);
  for (int i = 0; i < field_count; ++i) {
    const char* name = mxGetFieldNameByNumber(prhs[0], i);
    if (input_number(name) == 0) reject(std::string("params: input '") + name + "' is not one of the inputs");
  }
  std::vector<mexrt::InputDescriptor> inputs;
  for (const InputSpec& input : kInputs) inputs.push_back(describe(field_of(prhs[0], "params", input.name)));
  ParameterRecord params;
  mexrt::check_and_bind_inputs(inputs, params);
  check_preconditions(params);

  const double charge = mxGetScalar(prhs[2]);
  const double burn_in_ns = mxGetScalar(prhs[3]);
  SummaryOptions options;
  if (charge != 0) {
    if (charge != std::trunc(charge) || std::fabs(charge) > 1000)
      reject("charge must be a nonzero integer (or 0 for the atom table's)");
    options.charge = static_cast<int>(charge);
  }
  if (burn_in_ns >= 0) options.burn_in_ns = burn_in_ns;

  const std::int64_t K = static_cast<std::int64_t>(std::trunc(params.threadc));
  const std::int64_t S = static_cast<std::int64_t>(std::trunc(params.ttotal));
  ConsoleHost storage(nullptr, false);
  ResultArrays results;
  results.pos_track = result_array(prhs[1], "pos_track", {3, S, K}, storage);
  results.step_time = result_array(prhs[1], "step_time", {S, K}, storage);
  // The carry of each copy's last step, for the check of copies that stopped
  // advancing; a results structure without it is summarised without that check.
  if (mxGetField(prhs[1], 0, "carry_time") != nullptr)
    results.carry_time = result_array(prhs[1], "carry_time", {1, K}, storage);
  results.copy_finished.assign(static_cast<std::size_t>(K), 1);
  const std::string rotation = text_field(prhs[1], "rotation");
  if (!rotation.empty()) {
    const std::optional<RotationScheme> scheme = rotation_scheme_from_name(rotation);
    if (!scheme) reject("results.rotation names no rotation scheme ('" + rotation + "')");
    results.rotation = *scheme;
  }
  const std::string source = text_field(prhs[1], "rotation_source");
  if (source == rotation_source_name(RotationSource::parameters)) options.rotation_source = RotationSource::parameters;
  if (source == rotation_source_name(RotationSource::option)) options.rotation_source = RotationSource::option;
  const PhysicalSummary summary = compute_summary(params, results, options);

  plhs[0] = mxCreateString(format_summary_text(summary).c_str());
  if (nlhs > 1) plhs[1] = figures_structure(summary);
}

}  // namespace

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  // The host's error call does not return: the message is kept in plain
  // buffers and every other resource is released first.
  char identifier[128] = {};
  char message[2048] = {};
  try {
    summarise(nlhs, plhs, nrhs, prhs);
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
