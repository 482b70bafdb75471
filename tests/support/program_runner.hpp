#pragma once
// Runs the built quorvant program in a scratch folder: arguments as argv (no
// shell), stdout and stderr captured through files.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorvant::testing {

namespace fs = std::filesystem;

inline const std::string kProgram = std::string(QUORVANT_BINARY_DIR) + "/bin/quorvant";

struct ProgramOutcome {
  int exit_code = -1;
  std::string out, err;
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits until the file holds `text` (a running program has got that far),
// for at most `limit`; false if it never did.
inline bool wait_for_text(const fs::path& file, const std::string& text, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (read_file(file).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag)
      : path_(fs::temp_directory_path() / ("quorvant_" + tag + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

  // Runs the program; extra_fd_setup runs in the child before exec.
  ProgramOutcome run(const std::vector<std::string>& arguments,
                     const std::function<void()>& child_setup = nullptr) const {
    const fs::path out = path_ / "stdout.txt", err = path_ / "stderr.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out_fd, 1);
      ::dup2(err_fd, 2);
      if (child_setup) child_setup();
      std::vector<char*> argv;
      std::string program = kProgram;
      argv.push_back(program.data());
      std::vector<std::string> copies = arguments;
      for (std::string& a : copies) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ProgramOutcome outcome;
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = read_file(out);
    outcome.err = read_file(err);
    return outcome;
  }

  // The default example with some inputs changed, written here as name.
  std::string parameter_file(const std::string& name, const std::function<void(nlohmann::json&)>& change) const {
    std::ifstream in(std::string(QUORVANT_SOURCE_DIR) + "/examples/default.json");
    nlohmann::json doc = nlohmann::json::parse(in);
    change(doc);
    std::ofstream(path_ / name) << doc.dump(1);
    return (path_ / name).string();
  }

 private:
  fs::path path_;
};

}  // namespace quorvant::testing
