// A digest of a run's inputs, so that the parts of a split run can tell
// whether they come from the same inputs.

#include <cstdint>
#include <cstdio>
#include <string>

#include "quorvant/parameter_file.hpp"
#include "quorvant/result_file.hpp"

namespace quorvant {

std::string inputs_hash(const ParameterRecord& params) {
  // 64-bit FNV-1a over the parameter-file text, which holds every value to
  // its last bit (17 significant digits). Guards against mixing up parts,
  // not against forgery.
  const std::string text = format_parameters(params);
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string("fnv1a64:") + hex;
}

}  // namespace quorvant
