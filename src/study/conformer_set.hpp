#pragma once
// Conformer ensembles: the structures of one or several files, one study
// each, with their names, titles and energies, written into a folder with
// the list of the ensemble (ensemble.json, docs/prepare.md).

#include <optional>
#include <string>
#include <vector>

#include "study/structure_file.hpp"
#include "study/study.hpp"

namespace quorvant::study {

struct Conformer {
  Structure structure;
  std::string name;              // the study's file name without .json
  std::optional<double> energy;  // kJ/mol
};

// The conformers of the files in order, named after the file (its name
// without folder and extension), with "-k" (k from 1, padded to the width
// of the count) for a file of several. Two conformers of the same name are
// refused.
std::vector<Conformer> name_conformers(const std::vector<std::vector<Structure>>& files);

// An energies file: one line 'VALUE UNIT' per conformer, UNIT one of
// kJ/mol, kcal/mol, eV, hartree; blank lines and lines starting with '#'
// are skipped. The energies in kJ/mol; a bad line is a bad-input error
// naming the file and the line.
std::vector<double> parse_energies(const std::string& text, const std::string& source);
std::vector<double> read_energies_file(const std::string& path);

// The energies that the files give with the conformers: field is
// "NAME:UNIT", the data item NAME of every conformer (an SDF record's
// "> <NAME>"), in UNIT as for parse_energies. A conformer without it, or
// with a value that is not a number, is a bad-input error naming it.
void energies_from_field(std::vector<Conformer>& conformers, const std::string& field);

// Gives every conformer its energy; the counts must agree.
void assign_energies(std::vector<Conformer>& conformers, const std::vector<double>& energies,
                     const std::string& source);

struct PreparedConformer {
  const Conformer* conformer = nullptr;
  PreparedStudy study;
};

// One study per conformer (the options' command recorded in each).
std::vector<PreparedConformer> prepare_conformers(const std::vector<Conformer>& conformers,
                                                  const StudyOptions& options);

// The text of ensemble.json: the gas temperature and, per conformer, its
// name, parameter file, source, title, atom count, total charge and energy.
std::string ensemble_list_text(const std::vector<PreparedConformer>& prepared, const StudyOptions& options);

// Prepares every conformer and writes folder/NAME.json for each and
// folder/ensemble.json (the folder is made when missing); returns the lines
// to print (the notes and what was written).
std::vector<std::string> write_ensemble(const std::string& folder, const std::vector<Conformer>& conformers,
                                        const StudyOptions& options);

}  // namespace quorvant::study
