#pragma once
// PDB and mmCIF files read through the structure library (gemmi), as plain
// records. Its headers do not build as C++20 with clang, so there the one
// source that includes them is built as C++17 (src/CMakeLists.txt) and this
// header holds nothing newer.

#include <string>
#include <vector>

namespace quorvant::study {

struct LibraryAtom {
  std::string name;     // atom name
  std::string residue;  // residue name and number ("GLY 1")
  std::string chain;
  int serial = 0;
  std::string element;  // the library's symbol; empty when it found none
  int charge = 0;       // formal charge
  double x = 0, y = 0, z = 0;
};

struct LibraryModel {
  std::string name;  // the model's number
  std::vector<LibraryAtom> atoms;
};

struct LibraryRead {
  std::vector<LibraryModel> models;
  std::string error;  // the library's message when it could not read the text ("4:14: parse error")
};

// The models of a PDB or mmCIF text, the first of each atom's alternative
// locations kept, the atoms in the library's order (by residue).
LibraryRead read_pdb_models(const std::string& text);
LibraryRead read_mmcif_models(const std::string& text);

}  // namespace quorvant::study
