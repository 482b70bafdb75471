// PDB and mmCIF files through the structure library (built as C++17 by
// clang, library_models.hpp).

#include "study/library_models.hpp"

#include <gemmi/cif.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/modify.hpp>
#include <gemmi/pdb.hpp>

#include <exception>

namespace quorvant::study {

namespace {

// The name the library is given for the text: its messages then start with
// "text:" (taken off) and do not depend on the file's name.
constexpr const char* kName = "text";

LibraryRead failure(const std::exception& error) {
  LibraryRead failed;
  std::string message = error.what();
  if (message.rfind(std::string(kName) + ":", 0) == 0) message.erase(0, std::string(kName).size() + 1);
  failed.error = message;
  return failed;
}

LibraryRead models_of(gemmi::Structure& st) {
  gemmi::remove_alternative_conformations(st);
  LibraryRead out;
  for (const gemmi::Model& model : st.models) {
    LibraryModel m;
    m.name = model.name;
    for (const gemmi::Chain& chain : model.chains) {
      for (const gemmi::Residue& residue : chain.residues) {
        for (const gemmi::Atom& atom : residue.atoms) {
          LibraryAtom a;
          a.name = atom.name;
          a.residue = residue.name + " " + residue.seqid.str();
          a.chain = chain.name;
          a.serial = atom.serial;
          if (atom.element != gemmi::El::X) a.element = atom.element.name();
          a.charge = atom.charge;
          a.x = atom.pos.x;
          a.y = atom.pos.y;
          a.z = atom.pos.z;
          m.atoms.push_back(a);
        }
      }
    }
    out.models.push_back(m);
  }
  return out;
}

}  // namespace

LibraryRead read_pdb_models(const std::string& text) {
  try {
    gemmi::Structure st = gemmi::read_pdb_from_memory(text.data(), text.size(), kName);
    return models_of(st);
  } catch (const std::exception& error) {
    return failure(error);
  }
}

LibraryRead read_mmcif_models(const std::string& text) {
  try {
    gemmi::Structure st = gemmi::make_structure(gemmi::cif::read_memory(text.data(), text.size(), kName));
    return models_of(st);
  } catch (const std::exception& error) {
    return failure(error);
  }
}

}  // namespace quorvant::study
