// quorvant.prepare: the option checks of the command, then the same study.

#include "python/prepare_call.hpp"

#include <cstdio>
#include <exception>
#include <optional>
#include <span>

#include "io/output_folder.hpp"
#include "python/input_dict.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "study/conformer_set.hpp"
#include "study/study.hpp"

namespace py = pybind11;

namespace quorvant::python {

namespace {

// Turns a request made of Python keywords into study options, reads the structure file or files,
// and returns the prepared inputs as dicts. Both entry points go through study_options, so ranges
// and the model name are refused before a structure is read. The single call can write one
// parameter file; the call for many files names the conformers, may give them energies, and can
// have an ensemble written to a folder. Messages go to Python's sys.stderr, so the interpreter
// lock must be held.
constexpr const char* kSource = "quorvant.prepare";

// Callers use a value right after testing it and calling this, so it must not return. The prefix
// names quorvant.prepare for prepare_many too, which shares these checks.
[[noreturn]] void reject(const std::string& what) {
  host_raise_error(kBadInputIdentifier, std::string(kSource) + ": " + what);
}

// "model must be 'a', 'b' or 'c' (it is 'x')".
std::string refusal(const char* keyword, std::span<const char* const> names, const std::string& given) {
  return std::string(keyword) + " must be " + choice_list(names, "'") + " (it is '" + given + "')";
}

study::IonModel model_of(const std::string& name) {
  const std::optional<study::IonModel> model = study::model_from_name(name);
  if (!model) reject(refusal("model", study::model_names(), name));
  return *model;
}

study::StructureFormat format_of(const PrepareRequest& request, const std::string& path) {
  // A format given by the caller wins; the file name is looked at only when there is none.
  if (request.format) {
    const std::optional<study::StructureFormat> format = study::format_from_name(*request.format);
    if (!format) reject(refusal("format", study::format_names(), *request.format));
    return *format;
  }
  study::StructureFormat format;
  if (!study::format_from_extension(path, format)) {
    reject(path + ": cannot tell the layout from the file name (" + study::known_extensions_text() +
           "); give format=" + choice_list(study::format_names(), "'"));
  }
  return format;
}

// The ranges the command line's options enforce.
void check_ranges(const PrepareRequest& request) {
  // An absent optional passes, which leaves the choice to the study's own default.
  if (request.gas_count && (*request.gas_count < 1 || *request.gas_count > kMaxGasMolecules)) {
    reject("gas_count must lie between 1 and " + std::to_string(kMaxGasMolecules));
  }
  if (request.copies < 1 || request.copies > kMaxCopies)
    reject("copies must lie between 1 and " + std::to_string(kMaxCopies));
  if (request.steps && (*request.steps < 1 || *request.steps > study::kMaxSteps)) {
    reject("steps must lie between 1 and " + std::to_string(study::kMaxSteps));
  }
  // Only the pair is refused: giving neither passes here.
  if (request.steps && request.time_ns) reject("give steps or time_ns, not both");
  if (request.reduced_field && request.field) reject("give reduced_field or field, not both");
}

void set_mixture(study::StudyOptions& study, const std::string& mixture) {
  const std::size_t eq = mixture.find('=');
  if (eq == std::string::npos) reject("mixture must be 'GAS=FRACTION' (for example 'N2=0.1')");
  study.second_gas = mixture.substr(0, eq);
  try {
    std::size_t used = 0;
    study.second_fraction = std::stod(mixture.substr(eq + 1), &used);
    // stod stops at the first character it cannot read, so the count it used must equal the length
    // after '='. For 'N2=0.1' that is 6 - 2 - 1 = 3; 'N2=0.1x' uses 3 of 4 characters and is
    // refused. The throw lands in the handler below, together with stod's own exceptions for text
    // without a number or out of range.
    if (used != mixture.size() - eq - 1) throw std::invalid_argument("trailing text");
  } catch (const std::exception&) {
    reject("mixture: '" + mixture.substr(eq + 1) + "' is not a fraction");
  }
}

study::StudyOptions study_options(const PrepareRequest& request) {
  check_ranges(request);
  study::StudyOptions study;
  study.gas = request.gas;
  if (request.mixture) set_mixture(study, *request.mixture);
  study.temperature = request.temperature;
  study.pressure = request.pressure;
  study.reduced_field = request.reduced_field;
  study.field = request.field;
  study.model = model_of(request.model);
  study.charge = request.charge;
  study.gas_count = request.gas_count;
  study.copies = request.copies;
  study.steps = request.steps;
  study.time_ns = request.time_ns;
  study.seed = request.seed;
  study.practdist = request.practdist;
  study.command = std::string(kSource) + "('" + request.structure_path + "', ...)";
  if (request.lj_path) {
    // Entries are appended in the order of the file, after any the options already hold.
    for (const study::LennardJonesEntry& entry : study::read_lennard_jones_csv(*request.lj_path)) {
      study.lennard_jones.push_back(entry);
    }
    study.lennard_jones_source = "built-in table with the entries of " + *request.lj_path;
  }
  return study;
}

// The prepared inputs must hold a rotation scheme, since it is dereferenced without a test. The
// "nitrogen" key is set only when effective pairs are in use, so readers must allow for its
// absence.
py::dict inputs_dict(const study::PreparedStudy& prepared) {
  py::dict params = parameters_to_dict(prepared.inputs.record);
  params["description"] = prepared.inputs.description;
  params["rotation"] = rotation_scheme_name(*prepared.inputs.rotation);
  if (prepared.inputs.nitrogen_effective_pairs) params["nitrogen"] = kNitrogenEffectivePairs;
  return params;
}

}  // namespace

py::dict prepare_study(const PrepareRequest& request) {
  // The folder is checked before the structure is read and prepared, so a bad output path is
  // reported without waiting for that work.
  if (request.output_path) check_output_folder(*request.output_path, "parameter file");
  const study::StudyOptions study = study_options(request);
  const study::Structure structure =
      study::read_structure_file(request.structure_path, format_of(request, request.structure_path));
  const study::PreparedStudy prepared = study::prepare_study(structure, study);
  py::object err = py::module_::import("sys").attr("stderr");
  // Notes are written before the parameter file, so they are seen even if writing it fails.
  for (const std::string& note : prepared.notes) err.attr("write")("quorvant: note: " + note + "\n");
  if (request.output_path) {
    write_parameter_file(*request.output_path, prepared.inputs);
  }
  return inputs_dict(prepared);
}

py::list prepare_many(const PrepareRequest& request, const std::vector<std::string>& paths,
                      const std::optional<std::string>& energies_path, const std::optional<std::string>& energy_field,
                      const std::optional<std::string>& output_dir) {
  // This must come before paths.front() below, which is undefined for an empty vector.
  if (paths.empty()) reject("structures: give at least one structure file");
  study::StudyOptions study = study_options(request);
  // study_options built the command from structure_path, which this call does not use, so the text
  // is replaced by one that names the first of the paths.
  study.command = std::string("quorvant.prepare_many(['") + paths.front() + "', ...], ...)";
  std::vector<std::vector<study::Structure>> files;
  // The format is settled for each path on its own, so without an explicit format one call can mix
  // files of different extensions.
  for (const std::string& path : paths) files.push_back(study::read_structure_files(path, format_of(request, path)));
  std::vector<study::Conformer> conformers = study::name_conformers(files);
  if (energies_path && energy_field) reject("give energies or energy_field, not both");
  if (energies_path) study::assign_energies(conformers, study::read_energies_file(*energies_path), *energies_path);
  if (energy_field) study::energies_from_field(conformers, *energy_field);
  py::object err = py::module_::import("sys").attr("stderr");
  py::list out;
  if (output_dir) {
    for (const std::string& line : study::write_ensemble(*output_dir, conformers, study)) {
      err.attr("write")("quorvant: " + line + "\n");
    }
  }
  for (const study::PreparedConformer& p : study::prepare_conformers(conformers, study)) {
    // With an output folder, the lines of write_ensemble have already gone to stderr, so the notes
    // are printed only without one. The dicts are built in both cases.
    if (!output_dir) {
      for (const std::string& note : p.study.notes) err.attr("write")("quorvant: note: " + note + "\n");
    }
    out.append(inputs_dict(p.study));
  }
  return out;
}

}  // namespace quorvant::python
