// Files written under a temporary name and renamed into place.

#include "io/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "io/file_errors.hpp"
#include "io/temporary_files.hpp"

namespace quorvant {

namespace {

// Flushes the file (or folder) at path to the disk; the errno of a failure,
// 0 on success. A file system that cannot sync a folder (EINVAL) counts as
// synced.
int sync_to_disk(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return errno;
  int error = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    if (!(folder && (errno == EINVAL || errno == ENOTSUP))) error = errno;
    break;
  }
  ::close(fd);
  return error;
}

}  // namespace

void install_temporary(const std::string& temporary, const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  std::error_code ignored;
  // The content reaches the disk before the name does: a power loss after
  // the rename must not leave an empty file under the name.
  if (const int error = sync_to_disk(temporary, false); error != 0) {
    fs::remove(temporary, ignored);
    file_error(path, std::string("cannot write the file (") + std::strerror(error) + ")");
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) {
    // The content is whole: it stays where it is rather than being lost.
    file_error(path,
               "cannot replace the file (" + ec.message() + "); what was to be written is kept in '" + temporary + "'");
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (const int error = sync_to_disk(folder.string(), true); error != 0) {
    file_error(path, std::string("the file was written but its folder could not be synced to the disk (") +
                         std::strerror(error) + ")");
  }
}

void write_atomically(const std::string& path, const std::function<WriteOutcome(const std::string&)>& fill) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  const TrackedTemporary temporary(temporary_name(path));
  std::error_code ignored;
  WriteOutcome outcome = WriteOutcome::cannot_write;
  try {
    outcome = fill(temporary.path());
  } catch (...) {
    fs::remove(temporary.path(), ignored);
    throw;
  }
  if (outcome != WriteOutcome::written) {
    fs::remove(temporary.path(), ignored);
    file_error(path, outcome == WriteOutcome::cannot_create ? "cannot create the file" : "cannot write the file");
  }
  install_temporary(temporary.path(), path);
}

void write_text_atomically(const std::string& path, const std::string& text) {
  write_atomically(path, [&](const std::string& temporary) {
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return WriteOutcome::cannot_create;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool flushed = std::fflush(f) == 0 && std::ferror(f) == 0;
    const bool closed = std::fclose(f) == 0;
    return written && flushed && closed ? WriteOutcome::written : WriteOutcome::cannot_write;
  });
}

}  // namespace quorvant
