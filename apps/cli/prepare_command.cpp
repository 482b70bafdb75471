// The `prepare` command: structure file and conditions in, parameter file out.

#include "cli/prepare_command.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string_view>

#include "cli/choice_option.hpp"
#include "cli/exit_codes.hpp"
#include "cli/stale_temporaries.hpp"
#include "io/output_folder.hpp"
#include "quorvant/choice_names.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "study/conformer_set.hpp"
#include "study/study.hpp"

namespace quorvant::cli {

// The parser keeps references to the fields of options and fills them while parsing, so options
// must outlive the app's parse. Values already in the fields act as the defaults, and those marked
// with capture_default_str are shown in the help as they stand at this moment.
CLI::App* add_prepare_command(CLI::App& app, PrepareOptions& options) {
  CLI::App* prepare = app.add_subcommand(
      "prepare",
      "Build a complete parameter file from an ion's structure file (XYZ, PQR, PDB, mmCIF, mol2, SDF, an "
      "mfj file or an x y z mass charge table) and the experiment's conditions; every derived value's source "
      "goes into its description");
  prepare
      ->add_option("STRUCTURE", options.structure_paths,
                   "Structure file: .xyz (count, comment, 'element x y z [charge]' lines; frames one after the "
                   "other), .pqr (ATOM/HETATM records with charge and radius), .pdb, .cif, .mol2, .sdf, .mfj, or a "
                   "table (see --format); layouts in docs/prepare.md. Several files, or a file of several "
                   "conformers, need --output-dir")
      ->required()
      ->check(CLI::ExistingFile);
  prepare
      ->add_option("--format", options.format,
                   "Structure layout when the extension does not tell it: " + choice_list(study::format_names()) +
                       " (a table: title, atom count, ang|au, calc|equal|none, coordinate factor, then "
                       "'x y z mass charge' rows; mfj: the same with the count of coordinate sets on line 2)")
      ->check(choice_check(study::format_names(), study::format_from_name));
  prepare->add_option("--gas", options.study.gas, "Buffer gas: " + choice_list(study::gas_names()))
      ->capture_default_str();
  // Taken as plain text here; prepare_command splits and checks it, so a malformed mixture is
  // reported there and not by the parser.
  prepare->add_option("--mixture", options.mixture,
                      "A second gas as GAS=FRACTION (for example N2=0.1): that share of the molecules is of GAS");
  prepare->add_option("--temperature", options.study.temperature, "Gas temperature, K")->capture_default_str();
  prepare->add_option("--pressure", options.study.pressure, "Gas pressure, Pa")->capture_default_str();
  char default_heating[32];
  // The help text is built from the constant as a percentage, so it follows when the constant
  // changes.
  std::snprintf(default_heating, sizeof default_heating, "%g", 100 * study::kDefaultFieldHeating);
  CLI::Option* reduced = prepare->add_option("--reduced-field", options.study.reduced_field,
                                             "Reduced field E/N, Td (default: a low field that heats the ion by " +
                                                 std::string(default_heating) +
                                                 "% or less, docs/prepare.md; 0: the mobility from the diffusion)");
  CLI::Option* field =
      prepare->add_option("--field", options.study.field, "Field strength, V/m (0: the mobility from the diffusion)");
  // An exclusion works both ways in CLI11, so it is declared on one of the two options only.
  reduced->excludes(field);
  prepare
      ->add_option("--model", options.model,
                   "Ion model, " + choice_list(study::model_names()) +
                       ": sphere is one hard sphere, hard-sphere hard spheres on the atoms of a rotating ion, "
                       "trajectory Lennard-Jones and ion-induced-dipole forces")
      ->check(choice_check(study::model_names(), study::model_from_name))
      ->capture_default_str();
  prepare->add_option("--charge", options.study.charge,
                      "Total charge of the ion, e: spread evenly when the file has no charges; checked against "
                      "their sum when it has");
  // Both bounds of CLI::Range must have one type for its template to deduce, hence the cast beside
  // 1L. The default in the text comes from the constant, since the option has further rules when
  // it is left out.
  prepare
      ->add_option("--gas-count", options.study.gas_count,
                   "Gas molecules in the box (default " + std::to_string(study::kDefaultGasCount) +
                       ", or as many as the box needs to hold the ion's interaction sphere)")
      ->check(CLI::Range(1L, static_cast<long>(kMaxGasMolecules)));
  prepare->add_option("--copies", options.study.copies, "Independent ion copies")
      ->check(CLI::Range(1L, static_cast<long>(kMaxCopies)))
      ->capture_default_str();
  CLI::Option* steps =
      prepare->add_option("--steps", options.study.steps,
                          "Flight steps per copy (default " + std::to_string(study::kDefaultSteps) +
                              "; the step is 1e-10 s, longer for an ion whose trajectory-method encounters would "
                              "not fit in it, and the default then keeps the same simulated time)");
  steps->check(CLI::Range(1L, study::kMaxSteps));
  CLI::Option* time = prepare->add_option("--time", options.study.time_ns, "Simulated time per copy, ns");
  steps->excludes(time);
  prepare->add_option("--seed", options.study.seed, "Seed of the random streams")->capture_default_str();
  prepare->add_option("--practdist", options.study.practdist,
                      "Ion-gas contact distance, A, instead of the rule of docs/prepare.md");
  prepare
      ->add_option("--lj", options.lj_path,
                   "Lennard-Jones values of your own: CSV lines element,gas,epsilon_J,sigma_A; they replace the "
                   "built-in entries they name")
      ->check(CLI::ExistingFile);
  CLI::Option* output =
      prepare->add_option("-o,--output", options.output_path, "Write the parameter file here (default: stdout)");
  CLI::Option* output_dir = prepare->add_option(
      "--output-dir", options.output_dir,
      "Write one parameter file per conformer into this folder (made if missing), with ensemble.json, the list "
      "of the conformers with their titles and energies (docs/prepare.md, Conformer ensembles)");
  output->excludes(output_dir);
  // needs(output_dir) makes the parser refuse energies without a folder, because the single-study
  // path of prepare_command never reads them.
  prepare
      ->add_option("--energies", options.energies_path,
                   "Energies of the conformers, one line 'VALUE UNIT' (kJ/mol, kcal/mol, eV or hartree) per "
                   "conformer in their order; recorded in ensemble.json for the Boltzmann-weighted mean")
      ->check(CLI::ExistingFile)
      ->needs(output_dir);
  // The exclusion looks "--energies" up by name, so that option must already have been added
  // above, or CLI11 throws while the command is being set up.
  prepare
      ->add_option("--energy-field", options.energy_field,
                   "Energies of the conformers from the file: NAME:UNIT, the data item NAME of every SDF record "
                   "('> <NAME>'), in UNIT (kJ/mol, kcal/mol, eV or hartree)")
      ->needs(output_dir)
      ->excludes("--energies");
  return prepare;
}

namespace {

// Letters a POSIX shell reads as themselves outside quotes.
bool shell_plain(const std::string& arg) {
  // An empty argument has to be written as '' or it would vanish when the shell reads the line
  // back.
  if (arg.empty()) return false;
  for (const char c : arg) {
    // Explicit ranges keep the test independent of the locale; bytes outside ASCII match none of
    // them and lead to quoting.
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && std::string_view("_@%+=:,./-").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// In single quotes everything is literal but the quote itself, which is
// written as: close the quotes, an escaped quote, open them again.
std::string shell_quoted(const std::string& arg) {
  std::string text = "'";
  // For example, it's becomes 'it'\''s', which the shell joins into one word again.
  for (const char c : arg) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

}  // namespace

// The first word is always the plain program name, whatever path argv[0] holds. The arguments
// "prepare" and "a b.xyz" give: quorvant prepare 'a b.xyz'. An argc of 0 gives an empty text.
std::string command_text(int argc, char** argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = i == 0 ? "quorvant" : argv[i];
    text += (i > 0 ? " " : "") + (shell_plain(arg) ? arg : shell_quoted(arg));
  }
  return text;
}

namespace {

// A format given on the command line wins over the extension and then holds for every structure
// file of the command, so files of different layouts can only be mixed when it is left empty.
study::StructureFormat structure_format(const PrepareOptions& options, const std::string& path) {
  if (!options.format.empty()) {
    return chosen(study::format_from_name, options.format, "--format", study::format_names());
  }
  // Has no value until format_from_extension succeeds; the failing branch raises an error and so
  // never reaches the return.
  study::StructureFormat format;
  if (!study::format_from_extension(path, format)) {
    host_raise_error(kBadInputIdentifier, path + ": cannot tell the layout from the file name (" +
                                              study::known_extensions_text() + "); give --format " +
                                              choice_list(study::format_names()));
  }
  return format;
}

// One study per conformer into --output-dir, and the ensemble's list.
int prepare_ensemble(const PrepareOptions& options, const study::StudyOptions& study) {
  // One inner list per file, in command-line order, because a file may hold several conformers.
  // That order matters later: the energies file is matched to the conformers line by line.
  std::vector<std::vector<study::Structure>> files;
  for (const std::string& path : options.structure_paths) {
    files.push_back(study::read_structure_files(path, structure_format(options, path)));
  }
  std::vector<study::Conformer> conformers = study::name_conformers(files);
  // The parser lets only one of the two energy sources through. Both need the conformers' final
  // list, so they come after name_conformers.
  if (!options.energies_path.empty()) {
    study::assign_energies(conformers, study::read_energies_file(options.energies_path), options.energies_path);
  }
  if (!options.energy_field.empty()) study::energies_from_field(conformers, options.energy_field);
  // Writing comes last, so an unreadable structure or a bad energy stops the command before
  // write_ensemble is called.
  const std::vector<std::string> written = study::write_ensemble(options.output_dir, conformers, study);
  for (const std::string& line : written) std::fprintf(stderr, "quorvant: %s\n", line.c_str());
  return kExitSuccess;
}

}  // namespace

// Turns the parsed options into one study, or hands them to prepare_ensemble when a folder is
// given. Everything runs inside one try block, so that errors raised by the helpers as exceptions
// end in report_failure, whose result becomes the exit code.
int prepare_command(const PrepareOptions& options) {
  try {
    // Checked before any structure is read, so an unusable output path shows up at once. An empty
    // path means stdout and has no folder to check.
    if (!options.output_path.empty()) check_output_folder(options.output_path, "parameter file");
    remove_stale_output_temporaries(options.output_path);
    // A working copy, since the options are const and the mixture, model and Lennard-Jones values
    // are still to be filled in.
    study::StudyOptions study = options.study;
    if (!options.mixture.empty()) {
      // The split is at the first '=': "N2=0.1" gives the gas "N2" and the text "0.1". Neither the
      // gas name nor the range of the fraction is checked at this point.
      const std::size_t eq = options.mixture.find('=');
      if (eq == std::string::npos) {
        host_raise_error(kBadInputIdentifier, "option --mixture must be GAS=FRACTION (for example N2=0.1)");
      }
      study.second_gas = options.mixture.substr(0, eq);
      try {
        std::size_t used = 0;
        study.second_fraction = std::stod(options.mixture.substr(eq + 1), &used);
        // stod stops quietly at the first character it cannot use, so the count it read is
        // compared with the length of the text: "N2=0.1" has 6 - 2 - 1 = 3 characters and all 3
        // are read, while "N2=0.1x" has 4 and is refused. The throw is caught just below, so
        // trailing text, no number and an out-of-range number all give the same message.
        if (used != options.mixture.size() - eq - 1) throw std::invalid_argument("trailing text");
      } catch (const std::exception&) {
        host_raise_error(kBadInputIdentifier,
                         "option --mixture: '" + options.mixture.substr(eq + 1) + "' is not a fraction");
      }
    }
    study.model = chosen(study::model_from_name, options.model, "--model", study::model_names());
    if (!options.lj_path.empty()) {
      for (const study::LennardJonesEntry& entry : study::read_lennard_jones_csv(options.lj_path)) {
        // Entries are appended in file order to what the study already holds; nothing is replaced
        // in this loop.
        study.lennard_jones.push_back(entry);
      }
      // The source text names the file, so that values taken from it can be told from a run on the
      // built-in table alone.
      study.lennard_jones_source = "built-in table with the entries of " + options.lj_path;
    }
    // The folder decides, not the number of files: a single structure with --output-dir also goes
    // through the ensemble path. This must come before the count check below, which would refuse
    // several files.
    if (!options.output_dir.empty()) return prepare_ensemble(options, study);
    if (options.structure_paths.size() != 1) {
      host_raise_error(kBadInputIdentifier, "several structure files give one study each: give --output-dir DIR");
    }
    const std::string& path = options.structure_paths.front();
    const study::Structure structure = study::read_structure_file(path, structure_format(options, path));
    const study::PreparedStudy prepared = study::prepare_study(structure, study);
    // Notes go to stderr because stdout may be carrying the parameter file itself, which has to
    // stay readable when piped or redirected.
    for (const std::string& note : prepared.notes) std::fprintf(stderr, "quorvant: note: %s\n", note.c_str());
    if (options.output_path.empty()) {
      const std::string text = format_parameters(prepared.inputs);
      // Written by length and without an added newline, so stdout receives exactly the text of
      // format_parameters.
      std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
      write_parameter_file(options.output_path, prepared.inputs);
    }
    // The last two fields work as a pair: with no output path both are empty and the line ends
    // after the mass, otherwise they add "; wrote " and the path. It is printed after the output
    // step, so an exception while writing the file suppresses it.
    std::fprintf(stderr, "quorvant: %zu atoms, total charge %.6g e, m_w %.6g kg%s%s\n", structure.atoms.size(),
                 prepared.total_charge, prepared.inputs.record.m_w, options.output_path.empty() ? "" : "; wrote ",
                 options.output_path.c_str());
    return kExitSuccess;
  } catch (const std::exception& error) {
    return report_failure(error);
  }
}

}  // namespace quorvant::cli
