#pragma once
// Result files as MAT-files (version 5): every result under its name,
// "complete" (1 when every copy finished, else 0), "finished_copies" (a row
// of their 1-based numbers) and a struct "summary" of named figures. A run
// that kept only every M-th step adds "track_every" = M (0: no step
// histories, results 3 to 6 left out).

#include <string>
#include <vector>

#include "quorvant/parameters.hpp"

namespace quorvant {

// One field of the struct "summary".
struct NamedValue {
  const char* name;
  double value;
};

// One field of the struct "summary" in words: a truth value (0 or 1,
// logical), a text (lines[0], char) or a list (a 1 x n cell of char rows).
struct NamedText {
  const char* name;
  enum class Kind { truth, text, list } kind;
  bool truth = false;
  std::vector<std::string> lines;
};

// Writes the MAT-file to a temporary name in the same folder and renames it.
// Failures raise a HostError ("quorvant:fileError") that names the file.
void write_mat_results(const std::string& path, const ParameterRecord& params, const ResultArrays& results,
                       const std::vector<NamedValue>& summary, const std::vector<NamedText>& summary_texts = {});

}  // namespace quorvant
