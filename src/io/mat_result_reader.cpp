// Result files as MAT-files read back through the MAT library.

#include <cstdint>
#include <vector>

#include "io/file_errors.hpp"
#include "io/mat_file.hpp"
#include "io/mat_layout_check.hpp"
#include "io/result_reader.hpp"
#include "io/result_values.hpp"
#include "quorvant/parameters.hpp"

namespace quorvant {

// Gathers the known names that the file holds into a map of arrays. A name that is not found is
// skipped without an error, so the map may lack results or even be empty.
LoadedResults read_mat_results(const std::string& path) {
  check_mat_layout(path);
  MatFile mat(Mat_Open(path.c_str(), MAT_ACC_RDONLY));
  if (!mat) reject_file(path, "cannot open the file as a MAT-file");
  LoadedResults loaded;
  // The results, and the encounter record when the file has it.
  std::vector<const char*> names(kResultNames.begin(), kResultNames.end());
  names.push_back(kEncounterTrackName);
  for (const char* name : names) {
    MatVar var(Mat_VarRead(mat.get(), name));
    if (!var) continue;
    if (var->class_type != MAT_C_DOUBLE || var->isComplex || var->data_type != MAT_T_DOUBLE) {
      reject_file(path, std::string("result ") + name + " is not a real double array");
    }
    LoadedArray array;
    // The product of the extents: 2 x 3 gives 6, and a single zero extent gives 0.
    std::size_t count = 1;
    for (int i = 0; i < var->rank; ++i) {
      array.dims.push_back(static_cast<std::int64_t>(var->dims[i]));
      count *= var->dims[i];
    }
    const double* data = static_cast<const double*>(var->data);
    // Null data is accepted for an empty array, where the assign below copies nothing.
    if (count > 0 && data == nullptr) reject_file(path, std::string("result ") + name + " has no data");
    // The values are copied because var frees its own at the end of this pass; they keep the
    // column-major order of the MAT-file.
    array.data.assign(data, data + count);
    loaded[name] = std::move(array);
  }
  return loaded;
}

}  // namespace quorvant
