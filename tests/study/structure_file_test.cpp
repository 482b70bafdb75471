// Structure files: the three layouts read correctly, and every kind of bad
// file is refused with the file, the line and the problem named.

#include "study/structure_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quorvant/host.hpp"
#include "quorvant/quorvant.hpp"
#include "study/element_table.hpp"

namespace quorvant::study {
namespace {

using ::testing::HasSubstr;

TEST(StructureFile, XyzWithAndWithoutCharges) {
  // A fifth column is the charge. The blank line after the last atom must be accepted, not counted
  // as a surplus atom.
  const Structure charged = parse_xyz(
      "3\nwater cation\nO 0 0 0 -0.2\nh 0.7572 0.5865 0 0.6\nH -0.7572 0.5865 0 "
      "0.6\n\n",
      "w.xyz");
  ASSERT_EQ(charged.atoms.size(), 3u);
  EXPECT_TRUE(charged.has_charges);
  EXPECT_FALSE(charged.has_radii);
  EXPECT_EQ(charged.atoms[1].element, "H");  // any case
  EXPECT_DOUBLE_EQ(charged.atoms[2].x, -0.7572);
  EXPECT_DOUBLE_EQ(charged.atoms[1].charge, 0.6);
  EXPECT_EQ(charged.atoms[2].line, 5);

  // Windows line ends, and an empty comment line that must still be consumed as the second header
  // line; skipping it would take the Cl row for the comment.
  const Structure plain = parse_xyz("2\r\n\r\nCl 0 0 0\r\nNa 2.4 0 0\r\n", "s.xyz");
  EXPECT_FALSE(plain.has_charges);
  EXPECT_EQ(plain.atoms[0].element, "Cl");
  EXPECT_EQ(plain.atoms[1].element, "Na");
}

TEST(StructureFile, PqrTakesElementFromAtomNameWithOrWithoutChain) {
  // Rows 1 and 3 carry a chain letter and rows 2 and 4 do not, so the coordinates start one field
  // later in the former. The name 1HB also begins with a digit that is not part of the element.
  const std::string text =
      "REMARK a test ion\n"
      "ATOM      1  N   GLY A   1      -1.000   0.500   0.000 -0.3000 1.8240\n"
      "ATOM      2  CA  GLY     1       0.000   0.000   0.000  0.1000 1.9080\n"
      "HETATM    3 1HB  GLY A   1       1.000   0.000   0.000  0.2000 0.6000\n"
      "HETATM    4 CL   CLA     2       3.000   0.000   0.000  1.0000 2.0000\n"
      "TER\nEND\n";
  const Structure s = parse_pqr(text, "g.pqr");
  ASSERT_EQ(s.atoms.size(), 4u);
  EXPECT_EQ(s.atoms[0].element, "N");
  EXPECT_EQ(s.atoms[1].element, "C");  // CA: alpha carbon, not calcium
  EXPECT_EQ(s.atoms[2].element, "H");
  EXPECT_EQ(s.atoms[3].element, "Cl");
  EXPECT_DOUBLE_EQ(s.atoms[0].x, -1.0);
  EXPECT_DOUBLE_EQ(s.atoms[0].y, 0.5);
  EXPECT_DOUBLE_EQ(s.atoms[1].charge, 0.1);
  EXPECT_DOUBLE_EQ(s.atoms[2].radius, 0.6);
  EXPECT_TRUE(s.has_charges);
  EXPECT_TRUE(s.has_radii);
}

TEST(StructureFile, AtomTableUnitsChargeRuleAndMasses) {
  // The header lines are title, atom count, length unit, charge rule and coordinate factor; each
  // row is x, y, z, mass and, under 'calc', a charge. The element comes from the mass: 12 gives C
  // and 16.0 gives O.
  const Structure bohr = parse_atom_table("ion\n2\nau\ncalc\n2.0\n0 0 1 12 0.5\n0 0 -1 16.0 0.5\n", "t.txt");
  ASSERT_EQ(bohr.atoms.size(), 2u);
  EXPECT_EQ(bohr.atoms[0].element, "C");
  EXPECT_EQ(bohr.atoms[1].element, "O");
  // The factor and the unit both apply: 1 times 2.0 times 0.529177 is about 1.058 A.
  EXPECT_DOUBLE_EQ(bohr.atoms[0].z, 2.0 * 0.529177210903);
  EXPECT_TRUE(bohr.has_charges);
  // Under 'equal' the rows have no charge column, so four fields are a complete row and the
  // structure reports no charges.
  const Structure equal = parse_atom_table("ion\n1\nANG\nequal\n1\n0 0 0 1\n", "t.txt");
  EXPECT_EQ(equal.atoms[0].element, "H");
  EXPECT_FALSE(equal.has_charges);
}

struct BadFile {
  StructureFormat format;
  // A view keeps its own length. The case with a NUL needs the sv suffix, since a plain literal
  // would be cut at that byte and the junk after it would never reach the parser.
  std::string_view text;  // may hold a NUL byte
  // The form without a line is for faults of the whole file, such as fewer atoms than announced; a
  // surplus atom is reported at its own line.
  const char* where;      // "file:line:" or "file:"
  const char* problem;
};

TEST(StructureFile, BadFilesNameFileLineAndProblem) {
  using namespace std::string_view_literals;
  // Two kinds of bad number are kept apart: nan, Infinity and hexadecimal text are not numbers,
  // while 1e999 is written correctly but overflows a double. In the last case each value is finite
  // by itself, yet 1e10 times 1e300 times 0.529 is about 5e309, above the largest double near
  // 1.8e308; the error points at the atom row and mentions the factor's line.
  const BadFile cases[] = {
      // xyz
      {StructureFormat::xyz, "2\nc\nC 0 0 0\nH 1 0\n", "bad.xyz:4:", "short atom record"},
      {StructureFormat::xyz, "1\nc\nC 0 zero 0\n", "bad.xyz:3:", "y coordinate 'zero' is not a number"},
      {StructureFormat::xyz, "1\nc\nC 0 nan 0\n", "bad.xyz:3:", "is not a number"},
      {StructureFormat::xyz, "1\nc\nC 0 0x1p3 0\n", "bad.xyz:3:", "y coordinate '0x1p3' is not a number"},
      {StructureFormat::xyz, "1\nc\nC 0 0 -Infinity\n", "bad.xyz:3:", "is not a number"},
      {StructureFormat::xyz, "1\nc\nC 0 1e999 0\n", "bad.xyz:3:", "y coordinate '1e999' is not finite"},
      {StructureFormat::xyz, "1\nc\nC 0\0junk 0 0\n"sv, "bad.xyz:3:", "x coordinate"},
      {StructureFormat::xyz, "1\nc\nXx 0 0 0\n", "bad.xyz:3:", "unknown element 'Xx'"},
      {StructureFormat::xyz, "0\nempty\n", "bad.xyz:1:", "no atoms"},
      {StructureFormat::xyz, "", "bad.xyz:1:", "atom count"},
      {StructureFormat::xyz, "3\nc\nC 0 0 0\nH 1 0 0\n", "bad.xyz:", "says 3 atoms but the file holds 2"},
      {StructureFormat::xyz, "1\nc\nC 0 0 0\nH 1 0 0\n", "bad.xyz:4:", "says 1 atoms but this line holds more"},
      {StructureFormat::xyz, "2\nc\nC 0 0 0 1\nH 1 0 0\n", "bad.xyz:4:", "for every atom or for none"},
      {StructureFormat::xyz, "1.5\nc\nC 0 0 0\n", "bad.xyz:1:", "not a whole number"},
      // pqr
      {StructureFormat::pqr, "ATOM 1 C MOL 1 0 0 0 0.1\n", "bad.pqr:1:", "short ATOM record"},
      {StructureFormat::pqr, "REMARK x\nATOM 1 C MOL 1 0 0 x 0.1 1.7\n", "bad.pqr:2:", "z coordinate 'x'"},
      {StructureFormat::pqr, "ATOM 1 Q1 MOL 1 0 0 0 0.1 1.7\n", "bad.pqr:1:", "unknown element"},
      {StructureFormat::pqr, "REMARK only\nEND\n", "bad.pqr:", "no atoms"},
      {StructureFormat::pqr, "ATOM 1 C MOL 1 0 0 0 0.1 -1\n", "bad.pqr:1:", "radius must not be negative"},
      // table
      {StructureFormat::table, "t\n2\nang\ncalc\n1\n0 0 0 12 1\n0 0 1 1\n", "bad.txt:7:", "short atom row"},
      {StructureFormat::table, "t\n1\nang\ncalc\n1\n0 0 0 7.5 1\n", "bad.txt:6:", "unknown element"},
      {StructureFormat::table, "t\n1\nlight-years\ncalc\n1\n0 0 0 12 1\n", "bad.txt:3:", "length unit"},
      {StructureFormat::table, "t\n0\nang\ncalc\n1\n", "bad.txt:2:", "no atoms"},
      {StructureFormat::table, "t\n3\nang\ncalc\n1\n0 0 0 12 1\n", "bad.txt:", "says 3 atoms but the file holds 1"},
      {StructureFormat::table, "t\n1\nang\ncalc\n1\n0 0 0 12 1\n1 1 1 1 0\n", "bad.txt:7:", "holds more"},
      {StructureFormat::table, "t\n1\nang\ncalc\none\n0 0 0 12 1\n", "bad.txt:5:", "coordinate factor"},
      {StructureFormat::table, "t\n1\nau\nnone\n1e300\n1e10 0 0 12\n",
       "bad.txt:6:", "x coordinate '1e10' times the unit and the coordinate factor of line 5 is not finite"},
  };
  for (const BadFile& c : cases) {
    // The parser gets text and not a path, so this name is what its messages repeat; it must agree
    // with the start of the case's 'where'.
    const std::string source = c.format == StructureFormat::xyz   ? "bad.xyz"
                               : c.format == StructureFormat::pqr ? "bad.pqr"
                                                                  : "bad.txt";
    try {
      // Built from the view's length, the string keeps an embedded NUL.
      parse_structure(std::string(c.text), source, c.format);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const HostError& error) {
      EXPECT_EQ(error.identifier(), kBadInputIdentifier);
      const std::string message = error.what();
      // With a start position of 0, rfind can match only at the beginning, so this checks that the
      // message starts with the location.
      EXPECT_EQ(message.rfind(c.where, 0), 0u) << message;
      EXPECT_THAT(message, HasSubstr(c.problem)) << c.text;
    }
  }
}

TEST(StructureFile, FormatFromExtension) {
  // Starting from a format that neither successful call should give shows that the first call
  // really writes its result.
  StructureFormat f = StructureFormat::table;
  EXPECT_TRUE(format_from_extension("a/b.XYZ", f));
  EXPECT_EQ(f, StructureFormat::xyz);
  EXPECT_TRUE(format_from_extension("ion.pqr", f));
  EXPECT_EQ(f, StructureFormat::pqr);
  // A dot in a directory name is not an extension. The next check shows that .txt selects no
  // format either, although the tests here use that ending for atom tables.
  EXPECT_FALSE(format_from_extension("dir.xyz/ion", f));
  EXPECT_FALSE(format_from_extension("ion.txt", f));
}

TEST(ElementTable, WeightsRadiiAndLennardJonesLookups) {
  EXPECT_DOUBLE_EQ(find_element("c")->atomic_weight, 12.011);
  EXPECT_DOUBLE_EQ(find_element("H")->hard_sphere_radius, 1.10);
  EXPECT_EQ(find_element("Xx"), nullptr);
  // Whole masses stand for the nearby atomic weight, as 12 does for carbon's 12.011 in the atom
  // tables. A mass without a match gives null and not the nearest element.
  EXPECT_STREQ(element_for_mass(1)->symbol, "H");
  EXPECT_STREQ(element_for_mass(32)->symbol, "S");
  EXPECT_EQ(element_for_mass(2), nullptr);  // deuterium is not in the table
  const auto he_c = find_lennard_jones(builtin_lennard_jones(), "C", "He");
  ASSERT_TRUE(he_c);
  EXPECT_DOUBLE_EQ(he_c->epsilon, 2.1469e-22);
  EXPECT_DOUBLE_EQ(find_lennard_jones(builtin_lennard_jones(), "S", "N2")->sigma, 3.4237);
  // A pair without an entry gives an empty result, not a default, so callers must test it before
  // use.
  EXPECT_FALSE(find_lennard_jones(builtin_lennard_jones(), "Se", "He"));
  // The gas diameter is in metres, unlike sigma, which is in Angstrom.
  EXPECT_DOUBLE_EQ(find_gas("n2")->diameter, 3.64e-10);
}

TEST(ElementTable, LennardJonesCsvOverridesAndRejectsBadLines) {
  // This is a local copy, so the entries appended below do not reach the built-in table seen by
  // other tests.
  std::vector<LennardJonesEntry> table = builtin_lennard_jones();
  for (const LennardJonesEntry& e : parse_lennard_jones_csv(
           "element,gas,epsilon_J,sigma_A\n# mine\nCl, He, 3e-22, 3.2\nC,He,1e-22,3.0\n", "lj.csv")) {
    table.push_back(e);
  }
  EXPECT_DOUBLE_EQ(find_lennard_jones(table, "Cl", "He")->sigma, 3.2);
  // C with He is now in the table twice, first with the built-in 2.1469e-22 and then with 1e-22
  // from the file. The lookup must prefer the later entry, or a user's values could not override
  // the built-in ones.
  EXPECT_DOUBLE_EQ(find_lennard_jones(table, "C", "He")->epsilon, 1e-22);
  const std::pair<const char*, const char*> bad[] = {
      {"C,He,1e-22\n", "lj.csv:1: expected 4 comma-separated fields"},
      {"Qq,He,1e-22,3\n", "lj.csv:1: unknown element 'Qq'"},
      {"C,He,x,3\n", "lj.csv:1: epsilon 'x' is not a number"},
      {"# c\nC,He,1e-22,-3\n", "lj.csv:2: sigma must be greater than 0"},
      {"element,gas,epsilon_J,sigma_A\n", "lj.csv: no Lennard-Jones entries"},
  };
  for (const auto& [text, message] : bad) {
    try {
      parse_lennard_jones_csv(text, "lj.csv");
      ADD_FAILURE() << text;
    } catch (const HostError& error) {
      EXPECT_THAT(error.what(), HasSubstr(message));
    }
  }
}

}  // namespace
}  // namespace quorvant::study
