// Names of the ion models of a study, as `quorvant prepare --model` and
// quorvant.prepare(model=...) read them.

#include <array>
#include <cstddef>

#include "study/study.hpp"

namespace quorvant::study {

namespace {

// In the order of IonModel.
constexpr std::array<const char*, 3> kModelNames = {"sphere", "hard-sphere", "trajectory"};

// The one other spelling read: the hard-sphere example is named "hard_sphere".
constexpr std::string_view kHardSphereAlias = "hard_sphere";

}  // namespace

const char* model_name(IonModel model) {
  const auto i = static_cast<std::size_t>(model);
  return i < kModelNames.size() ? kModelNames[i] : "?";
}

std::optional<IonModel> model_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kModelNames.size(); ++i) {
    if (name == kModelNames[i]) return static_cast<IonModel>(i);
  }
  if (name == kHardSphereAlias) return IonModel::hard_sphere;
  return std::nullopt;
}

std::span<const char* const> model_names() { return kModelNames; }

}  // namespace quorvant::study
