// Names of the rotation schemes, as the command line, the Python module and
// the result and parameter files write and read them, and the choice of a
// run's scheme among an option, the parameters' own and a default.

#include <array>
#include <cstddef>

#include "quorvant/simulation_options.hpp"

namespace quorvant {

namespace {

// In the order of RotationScheme.
constexpr std::array<const char*, 3> kSchemeNames = {"written", "conserving", "frozen"};

// In the order of RotationSource.
constexpr std::array<const char*, 4> kSourceNames = {"", "parameters", "option", "default"};

}  // namespace

const char* rotation_scheme_name(RotationScheme scheme) {
  const auto i = static_cast<std::size_t>(scheme);
  return i < kSchemeNames.size() ? kSchemeNames[i] : kSchemeNames[0];
}

std::optional<RotationScheme> rotation_scheme_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kSchemeNames.size(); ++i) {
    if (name == kSchemeNames[i]) return static_cast<RotationScheme>(i);
  }
  return std::nullopt;
}

std::span<const char* const> rotation_scheme_names() { return kSchemeNames; }

const char* rotation_source_name(RotationSource source) {
  const auto i = static_cast<std::size_t>(source);
  return i < kSourceNames.size() ? kSourceNames[i] : kSourceNames[0];
}

RotationChoice choose_rotation(std::optional<RotationScheme> option, std::optional<RotationScheme> parameters,
                               RotationScheme fallback) {
  if (option) return {*option, RotationSource::option};
  if (parameters) return {*parameters, RotationSource::parameters};
  return {fallback, RotationSource::default_scheme};
}

}  // namespace quorvant
