#pragma once
// What the fault-injection tests share: a folder with the inputs every case
// needs (a parameter file, the two parts of a split run, a result file, a
// prepared study), the program run in it with a fault set up in the child
// (a full disk through the ENOSPC shim, standard output on /dev/full, a
// memory cap), and the checks of what a failed write may leave.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/program_runner.hpp"

namespace quorvant::testing {

// The fault a case sets up in the child before the program starts.
struct Fault {
  long long free_bytes = -1;   // >= 0: the files written in the folder share this many bytes
  bool stdout_full = false;    // standard output on /dev/full
  long long memory_bytes = 0;  // > 0: the address space is capped there (prlimit)
};

// The inputs, made once for all the cases of a program.
class FaultInputs {
 public:
  static FaultInputs& get() {
    static FaultInputs inputs;
    return inputs;
  }
  const ScratchFolder& folder() const { return folder_; }
  // The words of a case's arguments with {params}, {part1}, {part2},
  // {result}, {study}, {xyz} and {out} replaced.
  std::vector<std::string> arguments(const std::vector<std::string>& words, const fs::path& out) const {
    std::vector<std::string> filled;
    for (const std::string& w : words) {
      auto it = names_.find(w);
      filled.push_back(w == "{out}" ? out.string() : (it == names_.end() ? w : it->second));
    }
    return filled;
  }
  const std::string& name(const std::string& key) const { return names_.at(key); }

 private:
  FaultInputs() : folder_("fault_inputs") {
    const std::string examples = std::string(QUORVANT_SOURCE_DIR) + "/examples/";
    names_["{params}"] = examples + "default.json";
    names_["{xyz}"] = examples + "hydronium.xyz";
    names_["{part1}"] = (folder_ / "part1.json").string();
    names_["{part2}"] = (folder_ / "part2.json").string();
    names_["{result}"] = (folder_ / "result.json").string();
    names_["{study}"] = (folder_ / "study.json").string();
    folder_.run({"run", "--copies", "1:2", "--quiet", "--output", names_["{part1}"]});
    folder_.run({"run", "--copies", "3:4", "--quiet", "--output", names_["{part2}"]});
    folder_.run({"run", "--quiet", "--output", names_["{result}"]});
    folder_.run({"prepare", names_["{xyz}"], "--charge", "1", "--output", names_["{study}"]});
  }
  ScratchFolder folder_;
  std::map<std::string, std::string> names_;
};

// Runs the program in folder with the fault set up in the child.
inline ProgramOutcome run_with_fault(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                                     const Fault& fault) {
  const std::string folder_path = folder.path().string();
  return folder.run(arguments, [&]() {
    if (fault.free_bytes >= 0) {
      ::setenv("LD_PRELOAD", QUORVANT_ENOSPC_SHIM, 1);
      ::setenv("QUORVANT_FAULT_PATH", folder_path.c_str(), 1);
      ::setenv("QUORVANT_FAULT_FREE_BYTES", std::to_string(fault.free_bytes).c_str(), 1);
    }
    if (fault.stdout_full) {
      const int full = ::open("/dev/full", O_WRONLY);
      ::dup2(full, 1);
      ::close(full);
    }
    if (fault.memory_bytes > 0) {
      const rlimit cap{static_cast<rlim_t>(fault.memory_bytes), static_cast<rlim_t>(fault.memory_bytes)};
      ::setrlimit(RLIMIT_AS, &cap);
    }
  });
}

// The temporary files left in folder by the writers.
inline std::vector<std::string> temporaries_in(const fs::path& folder) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".quorvant-tmp-") != std::string::npos) found.push_back(name);
  }
  return found;
}

}  // namespace quorvant::testing
