// The built-in nitrogen Lennard-Jones entries against the well depth D and
// minimum distance x of each ion atom, combined with the gas's N site by
// geometric means (docs/prepare.md, "Lennard-Jones values").

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "study/element_table.hpp"

namespace quorvant::study {
namespace {

struct SiteValues {
  const char* element;
  double depth_kcal;  // D, kcal/mol
  double minimum_A;   // x, Angstrom
};

// UFF times the factors fitted to nitrogen cross sections; elements the
// table may not hold yet are listed so that an entry added for them is
// checked too.
constexpr SiteValues kSites[] = {
    {"H", 0.0189, 1.2409},
    {"Li", 0.0250, 2.4510},
    {"C", 0.0977, 3.5814},
    {"N", 0.0828, 4.3920},
    {"O", 0.0558, 3.2550},
    {"F", 0.0465, 3.1285},
    {"Na", 0.0300, 2.9830},
    {"Si", 0.4020, 4.2950},
    {"P", 0.305, 4.1470},
    {"S", 0.2740, 4.0350},
    {"Cl", 0.2111, 3.6707},
    {"K", 0.0326, 3.5456},
    {"Fe", 0.0130, 2.9120},
    {"Br", 0.2334, 3.8957},
    {"I", 0.3153, 4.1850},
    {"Cs", 0.0419, 4.2008},
    // Unscaled universal-force-field values of the elements no factor was
    // fitted for.
    {"B", 0.180, 4.083},
    {"Mg", 0.111, 3.021},
    {"Ca", 0.238, 3.399},
    {"Cu", 0.005, 3.495},
    {"Zn", 0.124, 2.763},
};

constexpr double kGasDepth = 0.069;   // unscaled UFF nitrogen, kcal/mol
constexpr double kGasMinimum = 3.66;  // Angstrom
constexpr double kJoulePerKcalMol = 4200.0 / 6.02214076e23;

const SiteValues* site_of(const std::string& element) {
  for (const SiteValues& s : kSites)
    if (element == s.element) return &s;
  return nullptr;
}

// Half a unit in the third significant figure of x.
double half_unit_of_three_figures(double x) { return 0.5 * std::pow(10.0, std::floor(std::log10(x)) - 2); }

TEST(NitrogenTable, EveryEntryFollowsTheCombiningRule) {
  int checked = 0;
  for (const LennardJonesEntry& entry : builtin_lennard_jones()) {
    if (entry.gas != "N2") continue;
    SCOPED_TRACE(entry.element);
    const SiteValues* site = site_of(entry.element);
    ASSERT_NE(site, nullptr) << "no D and x for " << entry.element;
    const double epsilon = std::sqrt(site->depth_kcal * kGasDepth) * kJoulePerKcalMol;
    const double sigma = std::sqrt(site->minimum_A * kGasMinimum) * std::pow(2.0, -1.0 / 6.0);
    // Three significant figures of epsilon, four decimals of sigma.
    EXPECT_LE(std::fabs(entry.values.epsilon - epsilon), half_unit_of_three_figures(epsilon) * (1 + 1e-9))
        << "epsilon " << entry.values.epsilon << " J, the rule gives " << epsilon;
    EXPECT_LE(std::fabs(entry.values.sigma - sigma), 0.5e-4 * (1 + 1e-9))
        << "sigma " << entry.values.sigma << " A, the rule gives " << sigma;
    ++checked;
  }
  EXPECT_GE(checked, 9);  // H, C, N, O, F, Na, Si, S, Fe at least
}

TEST(NitrogenTable, SiliconHasItsOwnValuesNotIrons) {
  const auto silicon = find_lennard_jones(builtin_lennard_jones(), "Si", "N2");
  const auto iron = find_lennard_jones(builtin_lennard_jones(), "Fe", "N2");
  ASSERT_TRUE(silicon && iron);
  EXPECT_NEAR(silicon->epsilon, 1.1616e-21, 1e-25);
  EXPECT_NEAR(silicon->sigma, 3.5322, 1e-4);
  EXPECT_GT(silicon->epsilon, 5 * iron->epsilon);
}

}  // namespace
}  // namespace quorvant::study
