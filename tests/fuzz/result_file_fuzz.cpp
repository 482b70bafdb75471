// Fuzz target: the result-file reader (JSON and MAT-file) on arbitrary bytes.
//
// The first byte picks the format; the rest is the file. Any file must either
// be rejected with a host error or give arrays whose element count matches
// their extents. A JSON file is read as a part of a split run as well: it is
// rejected, or its lines, copies and range agree.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/part_file.hpp"
#include "io/result_reader.hpp"
#include "quorvant/host.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string path = "/tmp/quorvant_result_fuzz_" + std::to_string(static_cast<long>(::getpid())) +
                           ((data[0] & 1) != 0 ? ".mat" : ".json");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  try {
    const quorvant::LoadedResults results = quorvant::read_result_file(path);
    for (const auto& [name, array] : results) {
      std::size_t count = 1;
      for (std::int64_t d : array.dims) count *= static_cast<std::size_t>(d);
      if (array.data.size() != count) std::abort();
    }
  } catch (const quorvant::HostError&) {
  }
  if ((data[0] & 1) == 0) {
    try {
      const quorvant::PartFile part = quorvant::read_part_file(path);
      const quorvant::RunPart& r = part.part;
      if (part.console.size() != r.line_copies.size()) std::abort();
      if (r.first_copy < 1 || r.last_copy < r.first_copy || r.last_copy > r.copies) std::abort();
      for (std::int64_t k : part.finished_copies)
        if (k < r.first_copy || k > r.last_copy) std::abort();
      for (double k : r.line_copies)
        if (k != 0 && (k < static_cast<double>(r.first_copy) || k > static_cast<double>(r.last_copy))) std::abort();
    } catch (const quorvant::HostError&) {
    }
  }
  std::remove(path.c_str());
  return 0;
}
