#pragma once
// `quorvant merge PART.json... --output OUT.(json|mat) [--quiet] [--charge Z]
// [--burn-in NS]`: the parts
// of a split run (written by 'quorvant run --copies A:B') as the result
// file of the whole run, and its summary.

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace quorvant::cli {

struct MergeOptions {
  std::vector<std::string> part_paths;
  std::string output_path;
  bool quiet = false;      // no text summary
  int charge = 0;          // as --charge of run: 0 from the atom table
  double burn_in_ns = -1;  // as --burn-in of run: below 0 the default share
};

CLI::App* add_merge_command(CLI::App& app, MergeOptions& options);
int merge_command(const MergeOptions& options);

}  // namespace quorvant::cli
