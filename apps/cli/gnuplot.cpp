// Running the gnuplot program on a script, without a shell.

#include "cli/gnuplot.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

extern char** environ;

namespace quorvant::cli {

namespace {
// The gnuplot process being waited on, for stop_gnuplot in a signal handler
// (which can reach nothing but static storage); 0 when there is none.
std::atomic<pid_t> g_gnuplot_child{0};
}  // namespace

void stop_gnuplot() noexcept {
  const pid_t child = g_gnuplot_child.exchange(0);
  if (child <= 0) return;
  ::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

int run_gnuplot(const std::string& program, const std::string& script) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return -1;
  ::fcntl(pipe_ends[1], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::string name = program;
  char* argv[] = {name.data(), nullptr};
  pid_t child = 0;
  // Signals wait until the child is recorded, so that a handler finds it;
  // the child starts with the mask of before.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &before);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int spawned = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv, environ);
  if (spawned == 0) g_gnuplot_child.store(child);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[0]);
  if (spawned != 0) {
    ::close(pipe_ends[1]);
    errno = spawned;
    return -1;
  }
  // A gnuplot that dies early must not kill this program through SIGPIPE.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  const char* data = script.data();
  std::size_t left = script.size();
  while (left > 0) {
    const ssize_t written = ::write(pipe_ends[1], data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  ::close(pipe_ends[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      g_gnuplot_child.store(0);
      return -1;
    }
  }
  g_gnuplot_child.store(0);
  if (!WIFEXITED(status)) return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  if (WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
  return left > 0 ? 1 : 0;  // it stopped reading before the end of the script
}

}  // namespace quorvant::cli
