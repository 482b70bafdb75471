// The named choices of a study and of a run (ion model, structure format,
// gas, rotation scheme): every listed name reads back as the choice that
// writes it, and the readers take no other spelling than the documented ones.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quorvant/choice_names.hpp"
#include "quorvant/simulation_options.hpp"
#include "study/element_table.hpp"
#include "study/structure_file.hpp"
#include "study/study.hpp"

namespace quorvant::study {
namespace {

// Each listed name reads back as a choice whose name it is, and the list
// holds every value of the enumeration once, in its order.
template <class Choice>
void expect_round_trip(std::span<const char* const> names, std::optional<Choice> (*from_name)(std::string_view),
                       const char* (*name_of)(Choice), std::size_t count) {
  ASSERT_EQ(names.size(), count);
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const std::optional<Choice> choice = from_name(names[i]);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(static_cast<std::size_t>(*choice), i);
    EXPECT_STREQ(name_of(*choice), names[i]);
  }
}

TEST(NamedChoices, EveryListedNameReadsBackAsItsChoice) {
  expect_round_trip(model_names(), model_from_name, model_name, 3);
  expect_round_trip(format_names(), format_from_name, format_name, 8);
  expect_round_trip(rotation_scheme_names(), rotation_scheme_from_name, rotation_scheme_name, 3);
  ASSERT_EQ(gas_names().size(), 2u);
  for (const char* name : gas_names()) {
    ASSERT_NE(find_gas(name), nullptr) << name;
    EXPECT_STREQ(find_gas(name)->name, name);
  }
}

TEST(NamedChoices, OnlyTheDocumentedSpellingsAreRead) {
  // The one alias: the spelling of the hard-sphere example's name.
  EXPECT_EQ(model_from_name("hard_sphere"), IonModel::hard_sphere);
  for (const char* text : {"", "Sphere", "TRAJECTORY", "hard sphere", "hardsphere", " sphere", "sphere ", "tm"}) {
    EXPECT_FALSE(model_from_name(text).has_value()) << "'" << text << "'";
  }
  for (const char* text : {"", "XYZ", "Pqr", "txt", "xyz ", ".xyz"}) {
    EXPECT_FALSE(format_from_name(text).has_value()) << "'" << text << "'";
  }
  for (const char* text : {"", "Written", "CONSERVING", "conserve", "written ", "Frozen", "fixed"}) {
    EXPECT_FALSE(rotation_scheme_from_name(text).has_value()) << "'" << text << "'";
  }
  // Gases in any case, and nothing else.
  EXPECT_EQ(find_gas("he"), find_gas("He"));
  EXPECT_EQ(find_gas("n2"), find_gas("N2"));
  for (const char* text : {"", "Xe", "N 2", "helium"}) EXPECT_EQ(find_gas(text), nullptr) << "'" << text << "'";
}

TEST(NamedChoices, ListTextJoinsTheNamesForHelpAndMessages) {
  const char* const three[] = {"sphere", "hard-sphere", "trajectory"};
  const char* const two[] = {"written", "conserving"};
  const char* const one[] = {"He"};
  EXPECT_EQ(choice_list(three), "sphere, hard-sphere or trajectory");
  EXPECT_EQ(choice_list(three, "'"), "'sphere', 'hard-sphere' or 'trajectory'");
  EXPECT_EQ(choice_list(two, "\"", " and "), "\"written\" and \"conserving\"");
  EXPECT_EQ(choice_list(one), "He");
  EXPECT_EQ(choice_list({}), "");
}

// An option wins over the parameters' own scheme, which wins over the
// default; each says where the scheme came from.
TEST(NamedChoices, RotationOptionThenTheParametersThenTheDefault) {
  using R = RotationScheme;
  struct Case {
    std::optional<R> option, parameters;
    R fallback, scheme;
    RotationSource source;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, R::written, R::written, RotationSource::default_scheme},
      {std::nullopt, std::nullopt, R::conserving, R::conserving, RotationSource::default_scheme},
      {std::nullopt, R::conserving, R::written, R::conserving, RotationSource::parameters},
      {std::nullopt, R::frozen, R::conserving, R::frozen, RotationSource::parameters},
      {R::written, R::conserving, R::conserving, R::written, RotationSource::option},
      {R::frozen, std::nullopt, R::written, R::frozen, RotationSource::option},
  };
  for (const Case& c : cases) {
    const RotationChoice choice = choose_rotation(c.option, c.parameters, c.fallback);
    EXPECT_EQ(choice.scheme, c.scheme);
    EXPECT_EQ(choice.source, c.source);
  }
  EXPECT_STREQ(rotation_source_name(RotationSource::parameters), "parameters");
  EXPECT_STREQ(rotation_source_name(RotationSource::option), "option");
  EXPECT_STREQ(rotation_source_name(RotationSource::default_scheme), "default");
  EXPECT_STREQ(rotation_source_name(RotationSource::unknown), "");
}

}  // namespace
}  // namespace quorvant::study
