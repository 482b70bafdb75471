// Temporary files of the atomic writes: names, the record a signal handler
// reads, and the removal of stale ones.

#include "io/temporary_files.hpp"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace quorvant {

namespace {

constexpr const char* kTemporaryTag = ".quorvant-tmp-";

// A signal handler can reach nothing but static storage, so the temporaries
// being written are recorded here: the one piece of process-wide state of
// the writers. A slot is free (0), being filled (1) or holds a path (2).
constexpr std::size_t kSlots = 8;
constexpr std::size_t kPathBytes = 4096;
struct TemporarySlot {
  std::atomic<int> state{0};
  char path[kPathBytes] = {};
};
std::array<TemporarySlot, kSlots> g_temporaries;

std::string host_name() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "host";
  std::string text(name);
  // The name stays one file-name component.
  for (char& c : text) {
    if (c == '/' || c == '-') c = '_';
  }
  return text;
}

// Whether the process pid is still running (or cannot be told: then it is
// taken to be running, and its temporary is kept).
bool process_alive(long pid) {
  if (pid <= 0) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

std::string temporary_name(const std::string& path) {
  return path + kTemporaryTag + host_name() + "-" + std::to_string(static_cast<long>(::getpid()));
}

void track_temporary(const std::string& path) {
  if (path.size() >= kPathBytes) return;
  for (TemporarySlot& slot : g_temporaries) {
    int expected = 0;
    if (!slot.state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(2);
    return;
  }
}

void untrack_temporary(const std::string& path) {
  for (TemporarySlot& slot : g_temporaries) {
    int expected = 2;
    if (slot.state.load() != 2 || path != slot.path) continue;
    if (slot.state.compare_exchange_strong(expected, 1)) {
      slot.path[0] = '\0';
      slot.state.store(0);
    }
    return;
  }
}

void remove_temporaries_in_flight() noexcept {
  for (TemporarySlot& slot : g_temporaries) {
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
}

std::vector<std::string> remove_stale_temporaries(const std::string& path) {
  namespace fs = std::filesystem;
  std::vector<std::string> removed;
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = target.filename().string() + kTemporaryTag + host_name() + "-";
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) return removed;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::stol(digits);
    if (pid == static_cast<long>(::getpid()) || process_alive(pid)) continue;
    std::error_code remove_error;
    if (entry.is_regular_file(remove_error) && fs::remove(entry.path(), remove_error)) {
      removed.push_back((folder / name).string());
    }
  }
  return removed;
}

}  // namespace quorvant
