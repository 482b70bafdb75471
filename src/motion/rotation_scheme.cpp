// Names of the rotation schemes, as the command line, the Python module and
// the result files write and read them.

#include <array>
#include <cstddef>

#include "quorvant/simulation_options.hpp"

namespace quorvant {

namespace {

// In the order of RotationScheme.
constexpr std::array<const char*, 2> kSchemeNames = {"written", "conserving"};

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

}  // namespace quorvant
