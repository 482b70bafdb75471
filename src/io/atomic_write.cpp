// Files written under a temporary name and renamed into place.

#include "io/atomic_write.hpp"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "io/file_errors.hpp"

namespace quorvant {

void write_atomically(const std::string& path, const std::function<WriteOutcome(const std::string&)>& fill) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  fs::path temporary = target;
  temporary += ".tmp" + std::to_string(static_cast<long>(::getpid()));
  std::error_code ignored;
  WriteOutcome outcome = WriteOutcome::cannot_write;
  try {
    outcome = fill(temporary.string());
  } catch (...) {
    fs::remove(temporary, ignored);
    throw;
  }
  if (outcome != WriteOutcome::written) {
    fs::remove(temporary, ignored);
    file_error(path, outcome == WriteOutcome::cannot_create ? "cannot create the file" : "cannot write the file");
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) {
    // The content is whole: it stays where it is rather than being lost.
    file_error(path, "cannot replace the file (" + ec.message() + "); what was to be written is kept in '" +
                         temporary.string() + "'");
  }
}

void write_text_atomically(const std::string& path, const std::string& text) {
  write_atomically(path, [&](const std::string& temporary) {
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return WriteOutcome::cannot_create;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed ? WriteOutcome::written : WriteOutcome::cannot_write;
  });
}

}  // namespace quorvant
