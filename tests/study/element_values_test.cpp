// The helium Lennard-Jones values of the elements without a
// trajectory-method parametrisation follow their rule (universal-force-field
// values of the element and helium's own, the Lorentz-Berthelot
// combination), and every element of the list prepares in both gases.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "study/element_table.hpp"
#include "study/structure_file.hpp"
#include "study/study.hpp"

namespace quorvant::study {
namespace {

TEST(ElementValues, CombinedLennardJonesValuesFollowTheirRule) {
  // Element: x (the distance of the minimum, A) and D (the well depth,
  // kcal/mol) of the universal force field.
  const struct {
    const char* element;
    double x, d;
  } uff[] = {
      {"Li", 2.451, 0.025}, {"B", 4.083, 0.180},  {"Mg", 3.021, 0.111}, {"P", 4.147, 0.305},
      {"Cl", 3.947, 0.227}, {"K", 3.812, 0.035},  {"Ca", 3.399, 0.238}, {"Cu", 3.495, 0.005},
      {"Zn", 2.763, 0.124}, {"Br", 4.189, 0.251}, {"I", 4.500, 0.339},  {"Cs", 4.517, 0.045},
  };
  const double kcal_per_mol = 4184 / 6.02214076e23, boltzmann = 1.380649e-23;
  // Helium's own sigma (A) and epsilon (J). The nitrogen entries follow the
  // rule of the others in nitrogen (NitrogenTable.EveryEntryFollowsTheCombiningRule).
  const struct {
    const char* gas;
    double sigma, epsilon;
  } gases[] = {{"He", 2.576, 10.22 * boltzmann}};
  for (const auto& g : gases) {
    for (const auto& e : uff) {
      const std::optional<LennardJones> lj = find_lennard_jones(builtin_lennard_jones(), e.element, g.gas);
      ASSERT_TRUE(lj) << e.element << " " << g.gas;
      const double sigma = (e.x / std::pow(2.0, 1.0 / 6) + g.sigma) / 2;
      const double epsilon = std::sqrt(e.d * kcal_per_mol * g.epsilon);
      // The table holds five significant figures.
      EXPECT_NEAR(lj->sigma, sigma, 5e-5 * sigma) << e.element << " " << g.gas;
      EXPECT_NEAR(lj->epsilon, epsilon, 5e-5 * epsilon) << e.element << " " << g.gas;
    }
  }
  // The fitted values are kept where they exist.
  EXPECT_DOUBLE_EQ(find_lennard_jones(builtin_lennard_jones(), "C", "He")->sigma, 3.043);
  EXPECT_DOUBLE_EQ(find_lennard_jones(builtin_lennard_jones(), "S", "N2")->epsilon, 9.59e-22);
}

TEST(ElementValues, EveryListedElementPreparesInHeliumAndNitrogen) {
  const char* elements[] = {"H", "Li", "B", "C",  "N",  "O",  "F",  "Na", "Mg", "Si", "P",
                            "S", "Cl", "K", "Ca", "Fe", "Cu", "Zn", "Br", "I",  "Cs", "D"};
  for (const char* element : elements) {
    // The element between two carbons, off the line of them.
    const std::string text = std::string("3\nion\nC 0 0 0\n") + element + " 1.9 0.4 0\nC 3.8 0 0.2\n";
    for (const char* gas : {"He", "N2"}) {
      StudyOptions options;
      options.gas = gas;
      options.charge = 1;
      options.steps = 10;
      const PreparedStudy p = prepare_study(parse_structure(text, "ion.xyz", StructureFormat::xyz), options);
      EXPECT_GT(p.inputs.record.firstfactor.element(2), 0) << element << " in " << gas;
      EXPECT_GT(p.inputs.record.secondfactor.element(2), 0) << element << " in " << gas;
    }
  }
}

}  // namespace
}  // namespace quorvant::study
