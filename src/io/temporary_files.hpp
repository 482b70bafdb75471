#pragma once
// The temporary files that writes fill beside their targets: their names, a
// record of the ones being written that a signal handler may remove, and the
// removal of stale ones that a killed process left behind.
//
// A temporary of "<folder>/<name>" is "<folder>/<name>.quorvant-tmp-<host>-<pid>":
// a later write of the same file on the same host recognises one whose
// process is gone and removes it.

#include <string>
#include <utility>
#include <vector>

namespace quorvant {

// The temporary name under which this process writes path.
std::string temporary_name(const std::string& path);

// Records path as a temporary being written, for remove_temporaries_in_flight
// (at most a few at a time; beyond them a path is simply not recorded).
void track_temporary(const std::string& path);
// Forgets path once it has been renamed or removed.
void untrack_temporary(const std::string& path);

// A temporary recorded for the signal handlers while the object lives.
class TrackedTemporary {
 public:
  explicit TrackedTemporary(std::string path) : path_(std::move(path)) { track_temporary(path_); }
  ~TrackedTemporary() { untrack_temporary(path_); }
  TrackedTemporary(const TrackedTemporary&) = delete;
  TrackedTemporary& operator=(const TrackedTemporary&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Removes every recorded temporary. Safe to call from a signal handler (it
// only calls unlink), which is where it is meant to be called.
void remove_temporaries_in_flight() noexcept;

// Removes the temporaries of path that processes of this host left and that
// no running process owns; returns their names. Errors are ignored: a stale
// temporary that cannot be removed is left as it was.
std::vector<std::string> remove_stale_temporaries(const std::string& path);

}  // namespace quorvant
