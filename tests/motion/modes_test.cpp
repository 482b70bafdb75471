// The mode switches: on for exactly 1 and for nothing else, NaN included.

#include "motion/modes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvant {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ModeSwitches, EverySwitchIsOnForExactlyOne) {
  // The member pointer ties an input field to the function that reads it, so one loop can set the
  // field in a record and ask the matching function.
  struct Switch {
    const char* name;
    double ParameterRecord::*input;
    bool (*decode)(const ParameterRecord&);
  };
  const Switch switches[] = {
      {"caller", &ParameterRecord::caller, is_molecular},
      {"EHSS", &ParameterRecord::EHSS, uses_hard_sphere_atoms},
      {"mixture", &ParameterRecord::mixture, has_gas_mixture},
      {"Twave", &ParameterRecord::Twave, uses_travelling_wave},
      {"stay_in_box", &ParameterRecord::stay_in_box, keeps_ion_in_box},
      {"to_surface", &ParameterRecord::to_surface, backs_off_to_surface},
  };
  struct Value {
    double value;
    bool on;
  };
  // 2 and -1 tell a test for 1 from a test for nonzero, 0.5 from rounding up, and the next double
  // above 1 from a comparison with a tolerance.
  const Value values[] = {{1, true},    {0, false},    {2, false},   {-1, false}, {std::nextafter(1.0, 2.0), false},
                          {0.5, false}, {kNaN, false}, {kInf, false}};
  for (const Switch& s : switches) {
    for (const Value& v : values) {
      // A fresh record for each value: the check of the other switches relies on their defaults
      // being off and on nothing left from an earlier pass.
      ParameterRecord params;
      params.*s.input = v.value;
      EXPECT_EQ(s.decode(params), v.on) << s.name << " = " << v.value;
      // The other switches stay off whatever this one says.
      for (const Switch& other : switches) {
        if (other.input == s.input) continue;
        EXPECT_FALSE(other.decode(params)) << other.name << " with " << s.name;
      }
    }
  }
}

TEST(ModeSwitches, SecondSpeciesIsTheFirstNintegerMoleculesOfAMixture) {
  struct Case {
    double mixture, ninteger;
    std::int64_t molecule;
    bool second;
  };
  // Molecules count from 1 and are of the second species up to and including ninteger, which is
  // not rounded: with 2.5, molecule 2 is in and 3 is out. A NaN ninteger fails the comparison, and
  // a mixture other than 1 rules out every molecule.
  const Case cases[] = {
      {1, 3, 1, true},  {1, 3, 3, true},  {1, 3, 4, false}, {1, 2.5, 2, true},   {1, 2.5, 3, false},
      {1, 0, 1, false}, {0, 3, 1, false}, {2, 3, 1, false}, {kNaN, 3, 1, false}, {1, kNaN, 1, false},
  };
  for (const Case& c : cases) {
    ParameterRecord params;
    params.mixture = c.mixture;
    params.ninteger = c.ninteger;
    EXPECT_EQ(is_second_species(params, c.molecule), c.second)
        << "mixture " << c.mixture << ", ninteger " << c.ninteger << ", molecule " << c.molecule;
  }
}

}  // namespace
}  // namespace quorvant
