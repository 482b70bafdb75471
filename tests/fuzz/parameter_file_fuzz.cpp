// Fuzz target: the parameter-file reader on arbitrary bytes.
//
// Any text must either be rejected with a host error or give a record that
// survives a round trip (written out and read back, it is written out the
// same) and that the input checks of the entry function can judge.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "quorvant/parameter_file.hpp"
#include "quorvant/quorvant.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  quorvant::OwnedParameters owned;
  try {
    owned = quorvant::parse_parameters(text, "fuzz.json");
  } catch (const quorvant::HostError& error) {
    if (std::string(error.what()).rfind("fuzz.json: ", 0) != 0) std::abort();  // the message names the file
    return 0;
  }
  const std::string written = quorvant::format_parameters(owned.record, owned.description);
  const quorvant::OwnedParameters again = quorvant::parse_parameters(written, "written.json");
  if (quorvant::format_parameters(again.record, again.description) != written) std::abort();
  try {
    quorvant::check_preconditions(owned.record);
  } catch (const quorvant::HostError&) {
  }
  return 0;
}
