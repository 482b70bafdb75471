// Structure files as scientists have them: PDB and mmCIF through the
// structure library, mol2, SDF, mfj, multi-frame XYZ; the same ion in every
// format gives the same inputs; each reader refuses its own faults.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "io/whole_file.hpp"
#include "quorvant/host.hpp"
#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"
#include "study/element_table.hpp"
#include "study/structure_file.hpp"
#include "study/study.hpp"

namespace quorvant::study {
namespace {

using ::testing::HasSubstr;

// Feeds structure text in several formats to the readers and checks the elements, charges,
// coordinates, titles and line numbers that come out. Text written inside a test goes through
// parse_structures, which returns every structure in the text, or parse_structure for one; files
// under the examples folder go mostly through read_structure_file, which accepts a single
// structure. One test carries the result on through prepare_study, so that readers are compared by
// the study they lead to. Refusals arrive as HostError, and the tests compare the message with the
// source name, line and wording expected.
const std::string kExamples = std::string(QUORVANT_SOURCE_DIR) + "/examples/";

// Takes a structure file through reading, study preparation and formatting, and returns the
// parameter record as text, so two formats can be compared with one string comparison. The options
// are the same for every call; a difference in the text therefore comes from what the reader
// returned.
std::string inputs_text(const std::string& path, StructureFormat format) {
  StudyOptions options;
  options.steps = 10;
  const PreparedStudy p = prepare_study(read_structure_file(path, format), options);
  return format_parameters(p.inputs.record);  // without the description
}

// The PDB result is the reference and each other format is compared with it. A reader that changed
// the atom order, an element, a charge or the last digits of a coordinate would alter the record's
// text and fail here, with the file name in the failure.
TEST(StructureFormats, TheSamePeptideInEveryFormatGivesTheSameInputsBitForBit) {
  const std::string pdb = inputs_text(kExamples + "glycylglycine.pdb", StructureFormat::pdb);
  const struct {
    const char* file;
    StructureFormat format;
  } others[] = {
      {"glycylglycine.cif", StructureFormat::mmcif},
      {"glycylglycine.mol2", StructureFormat::mol2},
      {"glycylglycine.sdf", StructureFormat::sdf},
      {"glycylglycine.mfj", StructureFormat::mfj},
  };
  for (const auto& other : others) {
    EXPECT_EQ(inputs_text(kExamples + other.file, other.format), pdb) << other.file;
  }
  // The charge is the formal +1 of the amino nitrogen, from the file.
  const Structure s = read_structure_file(kExamples + "glycylglycine.pdb", StructureFormat::pdb);
  // Stops the test here if the file gave no charges, since the charge check below would then have
  // nothing to compare.
  ASSERT_TRUE(s.has_charges);
  EXPECT_EQ(s.atoms[0].element, "N");
  EXPECT_EQ(s.atoms[0].charge, 1);
  EXPECT_EQ(s.atoms[9].element, "H");  // the file's order, not the residues'
}

// Covers the two sources of a PDB element, the choice between alternate locations, and the split
// into models. The first model carries formal charges and the second none, so charge presence is
// seen to be decided per model and not per file.
TEST(StructureFormats, PdbElementsFromColumnOrAtomNameAltlocsAndModels) {
  // The columns matter: the element is right-aligned in columns 77-78 with the charge after it,
  // and an atom name starting in column 14 has a one-letter element. Atoms 2, 3 and 5 stop before
  // those columns, so their elements must come from the name. Adding or removing a space changes
  // what is tested.
  const std::string text =
      "MODEL        1\n"
      "ATOM      1  N   GLY A   1       1.000   2.000   3.000  1.00 17.00           N1+\n"
      "ATOM      2  CA AGLY A   1       2.000   2.000   3.000  0.60 17.00\n"
      "ATOM      3  CA BGLY A   1       2.100   2.000   3.000  0.40 17.00\n"
      "HETATM    4 CL   CL  A   2       5.000   2.000   3.000  1.00 17.00          CL1-\n"
      "ATOM      5  HA  GLY A   1       2.500   2.000   3.000  1.00 17.00\n"
      "ENDMDL\n"
      "MODEL        2\n"
      "ATOM      1  N   GLY A   1       1.500   2.000   3.000  1.00 17.00           N\n"
      "ATOM      2  CA  GLY A   1       2.000   2.500   3.000  1.00 17.00           C\n"
      "ENDMDL\n";
  const std::vector<Structure> models = parse_structures(text, "g.pdb", StructureFormat::pdb);
  ASSERT_EQ(models.size(), 2u);
  const Structure& a = models[0];
  ASSERT_EQ(a.atoms.size(), 4u);  // the second location of CA is left out
  EXPECT_EQ(a.atoms[0].element, "N");
  EXPECT_EQ(a.atoms[1].element, "C");  // " CA " by the PDB's rules: an alpha carbon
  // Locations A and B of CA have x 2.0 and 2.1; the value 2.0 shows that A, with occupancy 0.60
  // against 0.40, was kept and that the two were not averaged.
  EXPECT_DOUBLE_EQ(a.atoms[1].x, 2.0);
  EXPECT_EQ(a.atoms[2].element, "Cl");
  EXPECT_EQ(a.atoms[3].element, "H");
  EXPECT_TRUE(a.has_charges);
  EXPECT_EQ(a.atoms[0].charge, 1);
  EXPECT_EQ(a.atoms[2].charge, -1);
  // One charged atom is enough for the model to have charges; an atom whose charge field is
  // missing then counts as 0 and not as unknown.
  EXPECT_EQ(a.atoms[3].charge, 0);
  EXPECT_EQ(a.title, "model 1");
  // The count is that of the whole file, so a structure taken from the list still tells how many
  // conformers it came with.
  EXPECT_EQ(a.conformer_count, 2);
  // Without formal charges the file gives none: --charge spreads the charge.
  EXPECT_FALSE(models[1].has_charges);
  // NaN marks a charge the file does not give. It is unequal to itself, so it needs isnan and
  // could not be checked with EXPECT_EQ.
  EXPECT_TRUE(std::isnan(models[1].atoms[0].charge));
  EXPECT_DOUBLE_EQ(models[1].atoms[1].y, 2.5);
}

// The first molecule declares USER_CHARGES and has the full nine columns; the second declares
// NO_CHARGES and its atom lines end at the atom type, which is then enough. Charge presence is
// decided per molecule.
TEST(StructureFormats, Mol2ChargesTypesAndMolecules) {
  const std::string text =
      "# two molecules\n"
      "@<TRIPOS>MOLECULE\nfirst\n 3 2 0 0 0\nSMALL\nUSER_CHARGES\n\n"
      "@<TRIPOS>ATOM\n"
      "  1 N1  0.0 0.0 0.0 N.4  1 MOL 0.6\n"
      "  2 H1  1.0 0.0 0.0 H    1 MOL 0.2\n"
      "  3 CL1 2.0 0.0 0.0 Cl   1 MOL 0.2\n"
      "@<TRIPOS>BOND\n 1 1 2 1\n 2 1 3 1\n"
      "@<TRIPOS>MOLECULE\nsecond\n2\nSMALL\nNO_CHARGES\n"
      "@<TRIPOS>ATOM\n1 C1 0 0 0 C.ar\n2 O1 1.2 0 0 O.co2\n";
  const std::vector<Structure> m = parse_structures(text, "m.mol2", StructureFormat::mol2);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].title, "first");
  EXPECT_EQ(m[0].atoms[0].element, "N");
  // The element comes from the atom type, here Cl; for a type such as N.4 or O.co2 it is the part
  // before the dot.
  EXPECT_EQ(m[0].atoms[2].element, "Cl");
  EXPECT_TRUE(m[0].has_charges);
  EXPECT_DOUBLE_EQ(m[0].atoms[0].charge, 0.6);
  EXPECT_EQ(m[0].atoms[2].line, 11);
  EXPECT_FALSE(m[1].has_charges);
  EXPECT_EQ(m[1].atoms[1].element, "O");
  EXPECT_DOUBLE_EQ(m[1].atoms[1].x, 1.2);
}

// Runs one two-record V2000 text twice, first with an isotope the element table lacks and then
// without it, and ends with a V3000 record. The first run also shows that a fault in the second
// record refuses the whole text.
TEST(StructureFormats, SdfChargeCodesPropertyLinesIsotopesAndV3000) {
  const std::string v2000 =
      "ammonium\n  program\n\n"
      "  3  0  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 N   0  3  0  0  0  0  0  0  0  0  0  0\n"
      "    1.0000    0.0000    0.0000 H   1  0  0  0  0  0  0  0  0  0  0  0\n"
      "   -1.0000    0.5000    0.0000 H   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "M  END\n> <energy>\n1.5\n\n$$$$\n"
      "ammonium again\n\n\n"
      "  2  0  0  0  0  0  0  0  0  0999 V2000\n"
      "    0.0000    0.0000    0.0000 N   0  3  0  0  0  0  0  0  0  0  0  0\n"
      "    1.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
      "M  CHG  1   2  -1\nM  ISO  1   1  15\nM  END\n$$$$\n";
  try {
    parse_structures(v2000, "a.sdf", StructureFormat::sdf);
    ADD_FAILURE() << "15N accepted";
  } catch (const HostError& error) {
    // M  CHG replaces the atom block's charges; M  ISO names 15N, not in the table.
    EXPECT_THAT(error.what(), HasSubstr("a.sdf:17: unknown element isotope 15N"));
  }
  std::string fixed = v2000;
  fixed.replace(fixed.find("M  ISO  1   1  15\n"), 18, "");
  const std::vector<Structure> s = parse_structures(fixed, "a.sdf", StructureFormat::sdf);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].title, "ammonium");
  ASSERT_EQ(s[0].data_items.size(), 1u);  // "> <energy>" and its value
  EXPECT_EQ(s[0].data_items[0], (std::pair<std::string, std::string>{"energy", "1.5"}));
  EXPECT_TRUE(s[1].data_items.empty());
  EXPECT_EQ(s[0].atoms[0].charge, 1);     // code 3 is +1
  EXPECT_EQ(s[0].atoms[1].element, "D");  // hydrogen with mass difference +1
  EXPECT_DOUBLE_EQ(s[0].atoms[2].y, 0.5);
  // The nitrogen's atom line still has charge code 3, but the M  CHG line lists just atom 2. Once
  // such a line is present the codes no longer count, so the nitrogen drops from +1 to 0.
  EXPECT_EQ(s[1].atoms[0].charge, 0);
  EXPECT_EQ(s[1].atoms[1].charge, -1);
  // A record without a charge gives none (not zeros), as the file gives none.
  const Structure neutral = parse_structure("n\n\n\n  1  0\n    0.0000    0.0000    0.0000 C   0  0\nM  END\n", "n.sdf",
                                            StructureFormat::sdf);
  EXPECT_FALSE(neutral.has_charges);
  EXPECT_TRUE(std::isnan(neutral.atoms[0].charge));

  // The first counts line says 0 atoms, and the true count of 2 is in the COUNTS line. The second
  // atom is split by a trailing hyphen: its x of 1.25 is on one line, its y, z and MASS=2 on the
  // next, and the two must be joined before the fields are read.
  const std::string v3000 =
      "v3\n\n\n  0  0  0     0  0            999 V3000\n"
      "M  V30 BEGIN CTAB\nM  V30 COUNTS 2 0 0 0 0\nM  V30 BEGIN ATOM\n"
      "M  V30 1 N 0 0 0 0 CHG=1\nM  V30 2 H 1.25 -\nM  V30 0 0 0 MASS=2\n"
      "M  V30 END ATOM\nM  V30 END CTAB\nM  END\n";
  const Structure v = parse_structure(v3000, "v.sdf", StructureFormat::sdf);
  ASSERT_EQ(v.atoms.size(), 2u);
  EXPECT_EQ(v.atoms[0].charge, 1);
  EXPECT_EQ(v.atoms[1].element, "D");
  EXPECT_DOUBLE_EQ(v.atoms[1].x, 1.25);
}

// Mixes the ways an XYZ atom may be named: atomic number, symbol, isotope symbol and lower case. A
// blank line between frames is accepted.
TEST(StructureFormats, XyzFramesAtomicNumbersByteOrderMarkAndIsotopes) {
  // The byte order mark is a literal of its own because a hex escape takes in every hex digit that
  // follows; joined to the count, \xBF and 3 would be read as one escape.
  const std::string text =
      "\xEF\xBB\xBF"
      "3\nfirst\n8 0 0 0\nD 0.75 0.58 0\n1 -0.75 0.58 0\n\n2\nsecond\nCs 0 0 0\ncl 3 0 0\n";
  const std::vector<Structure> f = parse_structures(text, "w.xyz", StructureFormat::xyz);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].atoms[0].element, "O");
  EXPECT_EQ(f[0].atoms[1].element, "D");
  EXPECT_EQ(f[0].atoms[2].element, "H");
  EXPECT_EQ(f[0].title, "first");
  EXPECT_EQ(f[1].title, "second");
  EXPECT_EQ(f[1].atoms[0].element, "Cs");
  EXPECT_EQ(f[1].atoms[1].line, 10);
  // Conformers are numbered from 1, so the second frame is 2 although its index in the list is 1.
  EXPECT_EQ(f[1].conformer, 2);
  EXPECT_DOUBLE_EQ(find_element("D")->atomic_weight, 2.01410177812);
  // Deuterium has hydrogen's Lennard-Jones values.
  EXPECT_DOUBLE_EQ(find_lennard_jones(builtin_lennard_jones(), "D", "N2")->sigma, 1.8986);
}

// Sets may follow each other directly or after a title line. The header's third line gives the
// atoms per set, which is how the first text is cut after two atoms without any separator.
TEST(StructureFormats, MfjSetsWithOrWithoutSeparatorLines) {
  const std::string bare = "ion\n2\n2\nang\ncalc\n1.0\n0 0 0 12 0.5\n1 0 0 1 0.5\n0 0 1 12 0.5\n1 0 1 1 0.5\n";
  // With "equal" the atom lines carry no charge column and the structure reports no charges. The
  // fourth column is the mass, from which the element is found.
  const std::string separated = "ion\n2\n2\nau\nequal\n1.0\n0 0 0 12\n1 0 0 1\nsecond set\n0 0 1 12\n1 0 1 1\n\n";
  const std::vector<Structure> a = parse_structures(bare, "a.mfj", StructureFormat::mfj);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_DOUBLE_EQ(a[1].atoms[0].z, 1.0);
  EXPECT_DOUBLE_EQ(a[1].atoms[1].charge, 0.5);
  EXPECT_TRUE(a[0].has_charges);
  const std::vector<Structure> b = parse_structures(separated, "b.mfj", StructureFormat::mfj);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1].title, "second set");
  // The file's unit is au, so z = 1 becomes 0.529177210903 angstrom, the length of one bohr.
  EXPECT_DOUBLE_EQ(b[1].atoms[1].z, 0.529177210903);
  EXPECT_FALSE(b[1].has_charges);
}

// One faulty text and the refusal expected for it. The text is a view of a string literal, which
// lives as long as the program, so the rows own nothing.
struct BadFile {
  StructureFormat format;
  std::string_view text;
  const char* where;  // "file:line:" or "file:"
  const char* problem;
};

TEST(StructureFormats, EveryReaderRefusesItsOwnFaults) {
  const BadFile cases[] = {
      // pdb
      {StructureFormat::pdb, "REMARK nothing\nEND\n", "bad.pdb:", "no atoms"},
      {StructureFormat::pdb, "ATOM      1  X1  UNK A   1       1.000   2.000   3.000  1.00 17.00\n",
       "bad.pdb:", "unknown element for atom 1 'X1'"},
      {StructureFormat::pdb, "ATOM      1  U   URA A   1       1.000   2.000   3.000  1.00 17.00           U\n",
       "bad.pdb:", "unknown element 'U' of atom 1"},
      {StructureFormat::pdb, "ATOM      1  N   GLY A   1       1.a00   2.000   3.000  1.00 17.00           N\n",
       "bad.pdb:1:", "x coordinate '1.a00' is not a number"},
      {StructureFormat::pdb, "ATOM      1  N   GLY A   1       1.000           3.000  1.00 17.00           N\n",
       "bad.pdb:1:", "y coordinate (columns 39-46) is not one number"},
      {StructureFormat::pdb, "HETATM    1  N   GLY A   1       1.000   2.000\n",
       "bad.pdb:1:", "z coordinate (columns 47-54) is not one number"},
      // mmcif
      {StructureFormat::mmcif, "data_x\n_cell.length_a 1\n", "bad.cif:", "no atoms"},
      {StructureFormat::mmcif, "not cif at all\n", "bad.cif:", "not a readable mmCIF file"},
      // mol2
      {StructureFormat::mol2, "@<TRIPOS>ATOM\n1 C 0 0 0 C.3\n", "bad.mol2:", "no @<TRIPOS>MOLECULE"},
      {StructureFormat::mol2, "@<TRIPOS>MOLECULE\nm\n2\nSMALL\nNO_CHARGES\n@<TRIPOS>ATOM\n1 C 0 0 0 C.3\n",
       "bad.mol2:3:", "the atom count says 2 atoms but the ATOM section holds 1"},
      {StructureFormat::mol2, "@<TRIPOS>MOLECULE\nm\n1\nSMALL\nGASTEIGER\n@<TRIPOS>ATOM\n1 C 0 0 0 C.3\n",
       "bad.mol2:7:", "short atom record"},
      {StructureFormat::mol2, "@<TRIPOS>MOLECULE\nm\n1\nSMALL\nNO_CHARGES\n@<TRIPOS>ATOM\n1 X 0 0 0 Du\n",
       "bad.mol2:7:", "unknown element of the atom type 'Du'"},
      {StructureFormat::mol2, "@<TRIPOS>MOLECULE\nm\n1\n@<TRIPOS>ATOM\n1 C 0 0 0 C.3\n",
       "bad.mol2:1:", "short MOLECULE record"},
      {StructureFormat::mol2, "@<TRIPOS>MOLECULE\nm\n1\nSMALL\nNO_CHARGES\n@<TRIPOS>ATOM\n1 C 0 y 0 C.3\n",
       "bad.mol2:7:", "y coordinate 'y' is not a number"},
      // sdf
      {StructureFormat::sdf, "t\n\n\n  2  0\n    0.0000    0.0000    0.0000 C   0  0\n", "bad.sdf:4:", "says 2 atoms"},
      {StructureFormat::sdf, "t\n\n\n  1  0\n    0.0000    0.0000    0.0000\n", "bad.sdf:5:", "short atom line"},
      {StructureFormat::sdf, "t\n\n\n  1  0\n    0.0000    x.0000    0.0000 C   0  0\n", "bad.sdf:5:", "y coordinate"},
      {StructureFormat::sdf, "t\n\n\n  1  0\n    0.0000    0.0000    0.0000 Q   0  0\n",
       "bad.sdf:5:", "unknown element 'Q'"},
      {StructureFormat::sdf, "t\n\n\n  1  0\n    0.0000    0.0000    0.0000 C   0  9\n",
       "bad.sdf:5:", "charge code '9' is not 0 to 7"},
      {StructureFormat::sdf, "t\n\n\n  1  0\n    0.0000    0.0000    0.0000 C   0  0\nM  CHG  1   2   1\n",
       "bad.sdf:6:", "atom number 2 is not an atom"},
      {StructureFormat::sdf, "t\n\n\n  0  0\nM  END\n", "bad.sdf:4:", "no atoms"},
      {StructureFormat::sdf, "t\n\n", "bad.sdf:1:", "short record"},
      {StructureFormat::sdf, "t\n\n\n  0  0  0     0  0            999 V3000\nM  END\n",
       "bad.sdf:1:", "without a BEGIN ATOM block"},
      // mfj
      {StructureFormat::mfj, "t\n0\n1\nang\ncalc\n1\n", "bad.mfj:2:", "no coordinate sets"},
      {StructureFormat::mfj, "t\n2\n1\nang\ncalc\n1\n0 0 0 12 1\n", "bad.mfj:", "says 2 sets of 1 atoms"},
      {StructureFormat::mfj, "t\n1\n1\nparsec\ncalc\n1\n0 0 0 12 1\n", "bad.mfj:4:", "length unit 'parsec'"},
      {StructureFormat::mfj, "t\n1\n1\nang\ncalc\n1\n0 0 0 7.5 1\n", "bad.mfj:7:", "unknown element"},
      // the table layout given an mfj file says so
      {StructureFormat::table, "t\n1\n1\nang\ncalc\n1\n0 0 0 12 1\n", "bad.txt:3:", "give --format mfj"},
      // xyz: atomic numbers, frames
      {StructureFormat::xyz, "1\nc\n92 0 0 0\n", "bad.xyz:3:", "unknown element atomic number 92"},
      {StructureFormat::xyz, "1\nc\n0 0 0 0\n", "bad.xyz:3:", "unknown element atomic number 0"},
      {StructureFormat::xyz, "1\nc\nXx 0 0 0\n", "bad.xyz:3:", "(the element table has H Li B C N O"},
      {StructureFormat::xyz, "1\nc\nC 0 0 0\n2\nd\nH 0 0 0\n", "bad.xyz:", "says 2 atoms but the file holds 1"},
      {StructureFormat::xyz, "1\nc\nC 0 0 0\n0\nd\n", "bad.xyz:4:", "no atoms"},
      // pqr: a PDB file read as PQR
      {StructureFormat::pqr,
       "ATOM 1 N GLY 1 1 2 3 1.00 17.00\nATOM 2 C GLY 1 2 2 3 1.00 17.00\nATOM 3 O GLY 1 3 2 3 1.00 0.00\n",
       "bad.pqr:", "reads like a PDB's occupancy"},
      {StructureFormat::pqr, "ATOM 1 N GLY 1 1 2 3 0.5 0\nATOM 2 C GLY 1 2 2 3 0.5 0\n",
       "bad.pqr:", "every radius is 0"},
      {StructureFormat::pqr, "ATOM 1 N GLY 1 1 2 3 -0.4 1.5\nATOM 2 C GLY 1 2 2 3 0.77 1.7\n",
       "bad.pqr:", "the charges sum to 0.37, far from a whole charge"},
  };
  for (const BadFile& c : cases) {
    // The source name is just a label for messages, as the text is in memory. It must match the
    // start of the row's expected position, which for mmCIF and the table layout is spelled
    // bad.cif and bad.txt; the other formats use their format name as the extension.
    const std::string source = std::string("bad.") + (c.format == StructureFormat::mmcif   ? "cif"
                                                      : c.format == StructureFormat::table ? "txt"
                                                                                           : format_name(c.format));
    try {
      parse_structures(std::string(c.text), source, c.format);
      // Reached when nothing was thrown. The failure is recorded without leaving the test, so the
      // remaining rows still run.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), kBadInputIdentifier);
      const std::string message = error.what();
      // Searching backwards from position 0 can match at the start alone, so this is a test for a
      // prefix.
      EXPECT_EQ(message.rfind(c.where, 0), 0u) << message;
      EXPECT_THAT(message, HasSubstr(c.problem)) << c.text;
    }
  }
}

// Damages one number in the real example file, so that everything around it stays valid mmCIF and
// the coordinate is the sole reason for refusal.
TEST(StructureFormats, MmcifCoordinateThatIsNoNumberIsRefused) {
  std::string text = read_whole_file(kExamples + "glycylglycine.cif");
  const std::size_t at = text.find("1.122 -0.078 0.039");
  // Guards the replacement below, which would throw out_of_range if the example no longer held
  // this row.
  ASSERT_NE(at, std::string::npos);
  // Replaces "1.122 " by six other characters, keeping the space that separates x from y, so the
  // row has the same number of fields as before.
  text.replace(at, 6, "1.1.2 ");
  try {
    parse_structures(text, "bad.cif", StructureFormat::mmcif);
    ADD_FAILURE() << "a coordinate '1.1.2' accepted";
  } catch (const HostError& error) {
    EXPECT_THAT(error.what(), HasSubstr("bad.cif: the coordinates of atom 1 'N' of residue GLY 1"));
  }
}

// Several models are fine for parse_structures, which returns a list, but read_structure_file must
// return one structure and refuses to pick one. The message has to give the count and name the
// option to use instead.
TEST(StructureFormats, AFileOfSeveralConformersIsRefusedWhereOneStudyIsBuilt) {
  try {
    read_structure_file(kExamples + "glycylglycine_conformers.pdb", StructureFormat::pdb);
    ADD_FAILURE() << "three models read as one structure";
  } catch (const HostError& error) {
    EXPECT_THAT(error.what(), HasSubstr("holds 3 structures (conformers)"));
    EXPECT_THAT(error.what(), HasSubstr("--output-dir"));
  }
}

// Several extensions lead to the same format, and a.ENT shows that upper case is accepted.
TEST(StructureFormats, FormatFromTheNewExtensions) {
  const std::pair<const char*, StructureFormat> cases[] = {
      {"a.pdb", StructureFormat::pdb},     {"a.ENT", StructureFormat::pdb},   {"a.cif", StructureFormat::mmcif},
      {"a.mmcif", StructureFormat::mmcif}, {"a.mol2", StructureFormat::mol2}, {"a.sdf", StructureFormat::sdf},
      {"a.mol", StructureFormat::sdf},     {"a.sd", StructureFormat::sdf},    {"a.mfj", StructureFormat::mfj},
  };
  for (const auto& [path, format] : cases) {
    // Starts from a format that no row expects, so a call that returned true without setting f
    // would fail the comparison.
    StructureFormat f = StructureFormat::xyz;
    EXPECT_TRUE(format_from_extension(path, f)) << path;
    EXPECT_EQ(f, format) << path;
  }
}

}  // namespace
}  // namespace quorvant::study
