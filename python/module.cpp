// The Python module `quorvant`: runs of the simulation with numpy arrays in
// and out, parameter and result files, the built-in examples.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>

#include "analysis/ensemble_table.hpp"
#include "python/exceptions.hpp"
#include "python/input_dict.hpp"
#include "python/path_text.hpp"
#include "python/prepare_call.hpp"
#include "python/result_object.hpp"
#include "python/run_call.hpp"
#include "python/sample_call.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "sampling/sampled_report.hpp"
#include "study/embedded_examples.hpp"
#include "study/study.hpp"

namespace py = pybind11;

namespace quorvant::python {
namespace {

// The example's text goes through parse_parameters, with its name as the source. The parsed object
// is a temporary that lives to the end of the return statement, which is enough because
// parameters_to_dict copies the values. For an unknown name the error lists the names there are.
py::dict example(const std::string& name) {
  const EmbeddedExample* found = find_embedded_example(name);
  if (found == nullptr) {
    std::string names;
    for (const EmbeddedExample& e : embedded_examples()) {
      if (!names.empty()) names += ", ";
      names += e.name;
    }
    host_raise_error(kBadInputIdentifier,
                     "quorvant.example: no example named '" + name + "' (there are: " + names + ")");
  }
  return parameters_to_dict(parse_parameters(std::string(found->text), std::string(found->name)).record);
}

// The Lennard-Jones file of prepare's keyword lj (None: none).
std::optional<std::string> lj_path_of(const py::object& lj) {
  // None must be caught before path_text, so that "no file" stays an empty optional and not a
  // path.
  if (lj.is_none()) return std::nullopt;
  return path_text(lj);
}

py::list example_names() {
  py::list names;
  for (const EmbeddedExample& e : embedded_examples()) names.append(std::string(e.name));
  return names;
}

}  // namespace
}  // namespace quorvant::python

// Runs once, when Python imports the module. The lambdas below mostly convert arguments and pass
// them on in a request structure; the work is done in the functions they call.
PYBIND11_MODULE(quorvant, module) {
  using namespace quorvant;
  using namespace quorvant::python;
  module.doc() = "Ion-mobility simulation: quorvant.run(params) with the inputs by name, numpy results, the summary.";
  // Comes first because the exception classes are null until then, and because the translator it
  // registers turns a HostError that leaves one of the functions below into a Python exception.
  add_exceptions(module);
  add_results_class(module);

  // The help text is put together at import so that the scheme names come from the same table that
  // rotation_of lists in its errors; a scheme added there appears here too. pybind11 copies the
  // text in def, so this local string need not live longer.
  const std::string run_doc = std::string(R"(Runs the simulation and returns a quorvant.Results.

params: a dict with the inputs by name (quorvant.input_names): numbers for
  the scalar inputs; numpy arrays, nested lists or numbers for the others.
  A 1-D sequence is taken as a row or a column where the input is one.
threads: the number of threads (None: the OpenMP runtime's choice). The
  results do not depend on it; the order of the console lines does.
progress: True shows a status line on sys.stderr; a callable is called
  with (copies_done, copies, steps_done, steps) as the run advances.
copies: run this many copies instead of threadc (Particlevpar and
  collisionguest are then sized for them and may be left out).
charge, burn_in_ns: the summary's charge state and burn-in, as the
  command line's --charge and --burn-in.
rotation: the rotation scheme of the molecular ion, )") +
                              choice_list(rotation_scheme_names(), "'") + R"( (the
  first is the model's own; frozen holds each copy at a random orientation
  without turning), as the command line's --rotation. None: the scheme
  params names under "rotation" (quorvant.prepare records 'conserving'),
  else 'written'.

The interpreter lock is released while the copies run. Ctrl-C stops the
run and raises quorvant.Interrupted (a KeyboardInterrupt) whose results
hold the finished copies; an input that is rejected raises
quorvant.InputError, naming it, before anything runs.)";
  // The first four arguments may be given by position, so their order is part of the interface;
  // charge, burn_in_ns and rotation are accepted by keyword only. None arrives as an empty
  // optional through pybind11/stl.h. progress stays a Python object because it may be a truth
  // value or a callable.
  module.def(
      "run",
      [](const py::handle& params, std::optional<int> threads, py::object progress, std::optional<std::int64_t> copies,
         std::optional<int> charge, std::optional<double> burn_in_ns, std::optional<std::string> rotation) {
        // The request is filled by position, so the values must stand in the order of the fields
        // of RunRequest. A new field needs its value at the same place here.
        return run_study(params,
                         RunRequest{threads, std::move(progress), copies, charge, burn_in_ns, std::move(rotation)});
      },
      py::arg("params"), py::arg("threads") = py::none(), py::arg("progress") = false, py::arg("copies") = py::none(),
      py::kw_only(), py::arg("charge") = py::none(), py::arg("burn_in_ns") = py::none(),
      py::arg("rotation") = py::none(), run_doc.c_str());

  // Three lists of names are inserted at import: rotation schemes, encounter steps and gas models.
  // The defaults "adaptive" and "one-site" further down are plain strings, so a renamed choice
  // must be changed there by hand.
  const std::string sample_doc = std::string(R"(The zero-field cross section of a trajectory-method study from
ion-gas encounters sampled on its interaction sphere, without the gas box,
as `quorvant sample` gives it (docs/sampled_encounters.md). Returns a dict:
cross_section_A2, standard_error_A2, relative_error, trajectories, the
strata and how the sampling ended.

params: a dict with the inputs by name, as for quorvant.run.
precision: the target relative standard error (0.01 is 1%).
threads: the number of threads (None: the OpenMP runtime's choice); the
  result does not depend on it.
seed: a whole number (None: the study's seed).
rotation: )") + choice_list(rotation_scheme_names(), "'") +
                                 R"( for the ion's turn in an encounter;
  'frozen' keeps its orientation fixed (no rotation). None: the scheme
  params names under "rotation", else 'conserving'.
fixed_orientation: True is rotation='frozen' (no rotation), whatever the scheme.
steps: )" + choice_list(encounter_steps_names(), "'") +
                                 R"(: the integration of an encounter.
max_trajectories: stop there even if the precision is not reached.
gas_model: )" + choice_list(gas_model_names(), "'") +
                                 R"(: the study's own gas, or nitrogen as two N sites
  with its quadrupole (for a study in N2).

The interpreter lock is released while it runs; Ctrl-C raises
quorvant.Interrupted whose results hold the rounds completed.)";
  // pybind11 checks the types before the lambda runs: max_trajectories is an integer, so 1e6
  // raises a TypeError where 1000000 is accepted. seed is a double and takes either form.
  // Everything after params is keyword only.
  module.def(
      "sample",
      [](const py::handle& params, double precision, std::optional<int> threads, std::optional<double> seed,
         std::optional<std::string> rotation, bool fixed_orientation, std::string steps, std::int64_t max_trajectories,
         std::string gas_model) {
        // The order differs from that of the arguments: max_trajectories comes before gas_model in
        // the lambda but last in SampleRequest.
        return sample_study(params, SampleRequest{precision, threads, seed, std::move(rotation), fixed_orientation,
                                                  std::move(steps), std::move(gas_model), max_trajectories});
      },
      py::arg("params"), py::kw_only(), py::arg("precision") = 0.01, py::arg("threads") = py::none(),
      py::arg("seed") = py::none(), py::arg("rotation") = py::none(), py::arg("fixed_orientation") = false,
      py::arg("steps") = "adaptive", py::arg("max_trajectories") = kDefaultMaxTrajectories,
      py::arg("gas_model") = "one-site", sample_doc.c_str());

  module.def(
      "load_params",
      [](const py::handle& path) {
        // owned has to stay in scope while the dict is built from its record; the dict then holds
        // copies of the values.
        const OwnedParameters owned = read_parameter_file(path_text(path));
        py::dict params = parameters_to_dict(owned.record);
        // The key is added only when the file names a scheme. parameters_from_mapping then leaves
        // the rotation empty for a dict without it, so that "not named" remains distinct from a
        // named scheme.
        if (owned.rotation) params["rotation"] = rotation_scheme_name(*owned.rotation);
        if (owned.nitrogen_effective_pairs) params["nitrogen"] = kNitrogenEffectivePairs;
        return params;
      },
      py::arg("path"),
      "Reads a parameter file (JSON) into a dict for quorvant.run, with its \"rotation\" when it names one.");
  // The Python defaults for gas, temperature, pressure, model, copies and seed are read from this
  // object, so a change in StudyOptions reaches both prepare and prepare_many. py::arg turns each
  // into a Python object during def, so the object is needed only while the module is set up.
  const study::StudyOptions prepare_defaults;  // the command's defaults
  // The names of formats, gases and models are inserted from the study's own lists, but the number
  // of inputs in the text is typed by hand and does not follow kInputCount.
  const std::string prepare_doc =
      R"(Builds the inputs of a study from an ion's structure file, as `quorvant prepare` does.

structure: a structure file (.xyz, .pqr, .pdb, .cif, .mol2, .sdf, .mfj, or
  a table; format=)" +
      choice_list(study::format_names(), "'") + R"( when
  the extension does not tell). The keywords are the command's options:
  gas ()" +
      choice_list(study::gas_names(), "'") + R"(), mixture ('N2=0.1'), temperature (K), pressure (Pa),
  reduced_field (Td) or field (V/m), model ()" +
      choice_list(study::model_names(), "'") + R"(),
  charge (e), gas_count, copies, steps or time_ns, seed,
  practdist (A), lj (a CSV file of Lennard-Jones values), output (also
  write the parameter file there).
Returns a dict for quorvant.run: the 53 inputs, "description", which
records where each derived value comes from, and "rotation": 'conserving',
the scheme the study runs by unless quorvant.run is told otherwise. Notes go to sys.stderr.)";
  // No combination of arguments is judged here: reduced_field and field, or steps and time_ns, are
  // passed on as given, each empty when it was left out. The counts are integers, so steps=1e6
  // raises a TypeError before the lambda runs, while seed is a double.
  module.def(
      "prepare",
      [](const py::handle& structure, std::optional<std::string> format, std::string gas,
         std::optional<std::string> mixture, double temperature, double pressure, std::optional<double> reduced_field,
         std::optional<double> field, std::string model, std::optional<double> charge, std::optional<long> gas_count,
         long copies, std::optional<long> steps, std::optional<double> time_ns, double seed,
         std::optional<double> practdist, const py::object& lj, const py::object& output) {
        // Filled by position in the order of the fields of PrepareRequest. Values in braces are
        // evaluated from left to right, so a faulty structure path is reported before a faulty lj
        // path. The last field, the output path, starts empty.
        PrepareRequest r{path_text(structure),
                         std::move(format),
                         std::move(gas),
                         std::move(mixture),
                         temperature,
                         pressure,
                         reduced_field,
                         field,
                         std::move(model),
                         charge,
                         gas_count,
                         copies,
                         steps,
                         time_ns,
                         seed,
                         practdist,
                         lj_path_of(lj),
                         std::nullopt};
        // Without output the field stays empty, which is how prepare_study can tell that no
        // parameter file was asked for.
        if (!output.is_none()) r.output_path = path_text(output);
        return prepare_study(r);
      },
      py::arg("structure"), py::kw_only(), py::arg("format") = py::none(), py::arg("gas") = prepare_defaults.gas,
      py::arg("mixture") = py::none(), py::arg("temperature") = prepare_defaults.temperature,
      py::arg("pressure") = prepare_defaults.pressure, py::arg("reduced_field") = py::none(),
      py::arg("field") = py::none(), py::arg("model") = std::string(study::model_name(prepare_defaults.model)),
      py::arg("charge") = py::none(), py::arg("gas_count") = py::none(), py::arg("copies") = prepare_defaults.copies,
      py::arg("steps") = py::none(), py::arg("time_ns") = py::none(), py::arg("seed") = prepare_defaults.seed,
      py::arg("practdist") = py::none(), py::arg("lj") = py::none(), py::arg("output") = py::none(),
      prepare_doc.c_str());
  // Of the keywords of prepare, output is the one that is replaced, by output_dir; energies and
  // energy_field are added.
  const std::string prepare_many_doc =
      R"(Builds one study per conformer of one or several structure files, as
`quorvant prepare FILE... --output-dir DIR` does.

structures: a structure file or a list of them; a file of several
  conformers (frames, models, molecules, coordinate sets) gives one study
  each. energies: a file of one line 'VALUE UNIT' per conformer (kJ/mol,
  kcal/mol, eV or hartree), or energy_field: 'NAME:UNIT', the data item NAME
  of every SDF record ('> <NAME>'). output_dir: also write DIR/NAME.json per
  conformer and DIR/ensemble.json, the list of the conformers with their
  titles and energies. The other keywords are quorvant.prepare's.
Returns a list of dicts for quorvant.run, in the order of the conformers.)";
  // The arguments up to lj repeat those of prepare, with the same types and defaults. A keyword
  // added to one has to be added to the other in three places: the parameters of the lambda, the
  // request and the py::arg list, whose order must match the parameters.
  module.def(
      "prepare_many",
      [](const py::object& structures, std::optional<std::string> format, std::string gas,
         std::optional<std::string> mixture, double temperature, double pressure, std::optional<double> reduced_field,
         std::optional<double> field, std::string model, std::optional<double> charge, std::optional<long> gas_count,
         long copies, std::optional<long> steps, std::optional<double> time_ns, double seed,
         std::optional<double> practdist, const py::object& lj, const py::object& energies,
         std::optional<std::string> energy_field, const py::object& output_dir) {
        std::vector<std::string> paths;
        // A string can be iterated too: without this test "ion.xyz" would be taken as seven paths
        // of one character each. Path objects are recognised by __fspath__, since they cannot be
        // iterated.
        if (py::isinstance<py::str>(structures) || py::hasattr(structures, "__fspath__")) {
          paths.push_back(path_text(structures));
        } else {
          // Takes any iterable, in its own order. A generator is used up here, which is why the
          // paths are collected before anything else is done.
          for (const py::handle& item : structures) paths.push_back(path_text(item));
        }
        // The request holds only the first path, and the whole list goes to prepare_many beside
        // it. The test for an empty list is needed because front() of an empty vector is
        // undefined; the empty list itself is passed on. The output path stays empty, as the
        // folder is handed over separately.
        PrepareRequest r{paths.empty() ? std::string() : paths.front(),
                         std::move(format),
                         std::move(gas),
                         std::move(mixture),
                         temperature,
                         pressure,
                         reduced_field,
                         field,
                         std::move(model),
                         charge,
                         gas_count,
                         copies,
                         steps,
                         time_ns,
                         seed,
                         practdist,
                         lj_path_of(lj),
                         std::nullopt};
        std::optional<std::string> energies_path;
        // energies is a file and goes through path_text; energy_field is a plain string and is
        // passed on untouched. Whether both may be given is not decided here.
        if (!energies.is_none()) energies_path = path_text(energies);
        std::optional<std::string> folder;
        if (!output_dir.is_none()) folder = path_text(output_dir);
        return prepare_many(r, paths, energies_path, energy_field, folder);
      },
      py::arg("structures"), py::kw_only(), py::arg("format") = py::none(), py::arg("gas") = prepare_defaults.gas,
      py::arg("mixture") = py::none(), py::arg("temperature") = prepare_defaults.temperature,
      py::arg("pressure") = prepare_defaults.pressure, py::arg("reduced_field") = py::none(),
      py::arg("field") = py::none(), py::arg("model") = std::string(study::model_name(prepare_defaults.model)),
      py::arg("charge") = py::none(), py::arg("gas_count") = py::none(), py::arg("copies") = prepare_defaults.copies,
      py::arg("steps") = py::none(), py::arg("time_ns") = py::none(), py::arg("seed") = prepare_defaults.seed,
      py::arg("practdist") = py::none(), py::arg("lj") = py::none(), py::arg("energies") = py::none(),
      py::arg("energy_field") = py::none(), py::arg("output_dir") = py::none(), prepare_many_doc.c_str());
  // Reads the list, makes one row for each entry in the order of the list, and only then forms the
  // mean, since a Boltzmann weight depends on the energies of the whole ensemble.
  module.def(
      "ensemble_table",
      [](const py::handle& list_path) {
        const EnsembleList list = read_ensemble_list(path_text(list_path));
        std::vector<EnsembleRow> rows;
        for (const EnsembleEntry& entry : list.entries) rows.push_back(ensemble_row(list, entry));
        const WeightedMean mean = boltzmann_mean(rows, list.temperature);
        // The table is written as JSON text and read back by Python's json module, so the caller
        // gets plain dicts, lists and numbers, and a JSON null arrives as None. A new column in
        // ensemble_json therefore shows up here without a change.
        return py::module_::import("json").attr("loads")(ensemble_json(rows, mean, list.temperature));
      },
      py::arg("list"),
      "The table of a conformer ensemble (DIR/ensemble.json of prepare_many or `quorvant prepare --output-dir`) "
      "from the result files DIR/NAME.result.json (or .mat) of its runs, as `quorvant ensemble` writes it in "
      "JSON: per conformer its cross section, K0, copies, T_eff, warnings and Boltzmann weight, and the weighted "
      "mean cross section (None unless every conformer has an energy).");
  // These two are bound directly, without a lambda, because their arguments and results need no
  // conversion beyond what pybind11 does itself.
  module.def("example", &example, py::arg("name"),
             "The inputs of a built-in example (quorvant.example_names()) as a dict for quorvant.run.");
  module.def("example_names", &example_names, "The names of the built-in examples.");
  // The lambda is there for path_text, which takes the Python object, so path is not limited to a
  // string by the signature.
  module.def(
      "load_results", [](const py::handle& path) { return results_of_file(path_text(path)); }, py::arg("path"),
      "Reads a result file written by `quorvant run --output` (.json or .mat) as a quorvant.Results.");

  // A tuple, so that callers cannot alter the list. It is created at its full length with empty
  // slots, and the loop must fill each of them before Python sees it. The order is that of
  // kInputNames, the table that unknown_name_text searches for suggestions.
  py::tuple input_names(kInputCount);
  for (int i = 0; i < kInputCount; ++i)
    input_names[static_cast<std::size_t>(i)] = kInputNames[static_cast<std::size_t>(i)];
  module.attr("input_names") = input_names;
  // Built in the same way from kResultNames; kResultCount sets both the length of the tuple and
  // the end of the loop, so no slot is left empty.
  py::tuple result_names(kResultCount);
  for (int i = 0; i < kResultCount; ++i)
    result_names[static_cast<std::size_t>(i)] = kResultNames[static_cast<std::size_t>(i)];
  module.attr("result_names") = result_names;
}
