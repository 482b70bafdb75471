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

LibraryRead read_pdb_models(const std::string& text, const std::string& source) {
  try {
    gemmi::Structure st = gemmi::read_pdb_from_memory(text.data(), text.size(), source);
    return models_of(st);
  } catch (const std::exception& error) {
    LibraryRead failed;
    failed.error = error.what();
    return failed;
  }
}

LibraryRead read_mmcif_models(const std::string& text, const std::string& source) {
  try {
    gemmi::Structure st = gemmi::make_structure(gemmi::cif::read_memory(text.data(), text.size(), source.c_str()));
    return models_of(st);
  } catch (const std::exception& error) {
    LibraryRead failed;
    failed.error = error.what();
    return failed;
  }
}

}  // namespace quorvant::study
