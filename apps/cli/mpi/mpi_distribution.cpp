// A run shared among the ranks of an MPI job.
//
// Only one thread of a rank talks to MPI at a time (MPI_THREAD_SERIALIZED,
// every call under mpi_mutex_). While the copies run, a communication
// thread on each rank carries messages of one kind of tag: on the other
// ranks it sends the lines and progress their copies produce, then a
// completion or an error; on rank 0 it prints the lines as they come, adds
// the progress and ends the job on an error. Once rank 0 has every rank's
// completion, the results travel rank by rank to rank 0.

#include "cli/mpi/mpi_distribution.hpp"

#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "cli/launcher_environment.hpp"
#include "cli/run_command.hpp"
#include "cli/signals.hpp"
#include "io/whole_file.hpp"
#include "quorvant/console_host.hpp"
#include "quorvant/quorvant.hpp"
#include "runs/copy_blocks.hpp"
#include "runs/progress.hpp"

namespace quorvant::cli {

namespace {

constexpr int kMessageTag = 7001;                       // lines, progress, completion, error
constexpr int kResultTag = 7002;                        // the gathered results
constexpr std::int64_t kChunk = std::int64_t{1} << 26;  // doubles per message of results
// How long a rank that ends the job waits for the others' messages and for
// MPI's abort before it ends itself.
constexpr std::chrono::milliseconds kEndGrace{700};

enum MessageKind : char { kLine = 'L', kProgress = 'P', kDone = 'D', kError = 'E', kAlive = 'A' };
// How often a rank with nothing else to send says it is alive.
constexpr auto kAliveInterval = std::chrono::seconds(1);

std::string message(MessageKind kind, const void* head, std::size_t head_size, std::string_view text) {
  std::string m(1, static_cast<char>(kind));
  if (head_size > 0) m.append(static_cast<const char*>(head), head_size);
  m.append(text);
  return m;
}

// The exit code and message of an error raised on a rank.
struct Failure {
  int exit_code = kExitHostError;
  std::string text;
};

Failure describe(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const InterruptError&) {
    return {interrupt_exit_code(ConsoleHost::interrupt_signal()), "interrupted"};
  } catch (const HostError& error) {
    return {error.identifier() == kBadInputIdentifier ? kExitBadInput : kExitHostError, error.what()};
  } catch (const std::bad_alloc&) {
    return {kExitHostError, "out of memory"};
  } catch (const std::exception& error) {
    return {kExitHostError, error.what()};
  } catch (...) {
    return {kExitHostError, "unknown error"};
  }
}

void send_doubles(const double* data, std::int64_t count, int to) {
  for (std::int64_t at = 0; at < count; at += kChunk) {
    const int n = static_cast<int>(std::min(kChunk, count - at));
    MPI_Send(data + at, n, MPI_DOUBLE, to, kResultTag, MPI_COMM_WORLD);
  }
}

void receive_doubles(double* data, std::int64_t count, int from) {
  for (std::int64_t at = 0; at < count; at += kChunk) {
    const int n = static_cast<int>(std::min(kChunk, count - at));
    MPI_Recv(data + at, n, MPI_DOUBLE, from, kResultTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  }
}

// Ends this process with `exit_code` after `grace`, whatever its threads are
// doing then.
void exit_after(std::chrono::milliseconds grace, int exit_code) {
  std::thread([grace, exit_code] {
    std::this_thread::sleep_for(grace);
    std::_Exit(exit_code);
  }).detach();
}

}  // namespace

bool started_by_mpi_launcher() { return own_launcher_view().mpi_ranks; }

int launcher_rank() { return static_cast<int>(own_launcher_view().task); }

// The host of a rank other than 0: lines and progress are queued for the
// communication thread; the rest is the rank's own.
class MpiDistribution::Forwarder : public HostServices {
 public:
  explicit Forwarder(HostServices& local) : local_(local) {}

  void print_line(std::string_view text) override {
    const double copy = current_copy_of_thread();
    push(message(kLine, &copy, sizeof copy, text));
  }
  void check_interrupt() override { local_.check_interrupt(); }
  double* allocate(std::size_t count) override { return local_.allocate(count); }
  void deallocate(double* data) noexcept override { local_.deallocate(data); }
  void begin_copy(double copy) noexcept override { local_.begin_copy(copy); }
  void report_progress(double copy, double step) noexcept override {
    (void)copy;
    (step > 0 ? steps_ : copies_).fetch_add(1, std::memory_order_relaxed);
  }

  void push(std::string m) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(m));
    }
    wake_.notify_one();
  }
  // Waits up to `wait` for something to send; returns what was queued, with
  // a progress message for what was done since the last call.
  std::deque<std::string> take(std::chrono::milliseconds wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, wait, [this] { return !queue_.empty(); });
    std::deque<std::string> taken;
    taken.swap(queue_);
    lock.unlock();
    const std::int64_t counts[2] = {steps_.exchange(0), copies_.exchange(0)};
    if (counts[0] != 0 || counts[1] != 0) taken.push_front(message(kProgress, counts, sizeof counts, ""));
    return taken;
  }

 private:
  HostServices& local_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  std::atomic<std::int64_t> steps_{0};
  std::atomic<std::int64_t> copies_{0};
};

MpiDistribution::MpiDistribution(int* argc, char*** argv) {
  int provided = 0;
  MPI_Init_thread(argc, argv, MPI_THREAD_SERIALIZED, &provided);
  if (provided < MPI_THREAD_SERIALIZED) {
    std::fprintf(stderr, "quorvant: the MPI library cannot serve a program with several threads\n");
    MPI_Abort(MPI_COMM_WORLD, kExitHostError);
  }
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks_);
}

MpiDistribution::~MpiDistribution() {
  stop_comm_thread();
  delete forwarder_;
  MPI_Finalize();
}

std::string MpiDistribution::parameter_text(const std::string& path) {
  // Rank 0 reads; every rank gets the text, or the same error.
  std::string text, error;
  if (rank_ == 0) {
    try {
      text = read_whole_file(path, "cannot open the file for reading");
    } catch (const HostError& e) {
      error = e.what();
    }
  }
  std::lock_guard<std::mutex> lock(mpi_mutex_);
  long long sizes[2] = {static_cast<long long>(text.size()), static_cast<long long>(error.size())};
  MPI_Bcast(sizes, 2, MPI_LONG_LONG, 0, MPI_COMM_WORLD);
  text.resize(static_cast<std::size_t>(sizes[0]));
  error.resize(static_cast<std::size_t>(sizes[1]));
  for (std::string* s : {&text, &error}) {
    for (std::size_t at = 0; at < s->size(); at += static_cast<std::size_t>(kChunk)) {
      const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(kChunk), s->size() - at));
      MPI_Bcast(s->data() + at, n, MPI_CHAR, 0, MPI_COMM_WORLD);
    }
  }
  if (!error.empty()) host_raise_error(kBadInputIdentifier, error);
  return text;
}

CopySpan MpiDistribution::share(const CopySpan& whole) {
  whole_ = whole;
  return block_of_copies(whole, rank_, ranks_);
}

HostServices& MpiDistribution::host(HostServices& local, ProgressHost* progress) {
  local_ = &local;
  progress_ = progress;
  if (rank_ == 0) {
    comm_thread_ = std::thread([this] { root_listen(); });
    return local;
  }
  forwarder_ = new Forwarder(local);
  comm_thread_ = std::thread([this] { forward_loop(); });
  return *forwarder_;
}

void MpiDistribution::root_listen() {
  using Clock = std::chrono::steady_clock;
  std::vector<char> buffer;
  // When each rank was last heard from, and which have finished (they send
  // nothing more until the results are gathered).
  std::vector<Clock::time_point> heard(static_cast<std::size_t>(ranks_), Clock::now());
  std::vector<bool> finished(static_cast<std::size_t>(ranks_), false);
  const auto timeout = std::chrono::duration<double>(rank_timeout_s_);
  while (!stop_.load()) {
    int waiting = 0;
    MPI_Status status;
    {
      std::lock_guard<std::mutex> lock(mpi_mutex_);
      MPI_Iprobe(MPI_ANY_SOURCE, kMessageTag, MPI_COMM_WORLD, &waiting, &status);
      if (waiting) {
        int size = 0;
        MPI_Get_count(&status, MPI_CHAR, &size);
        buffer.resize(static_cast<std::size_t>(size));
        MPI_Recv(buffer.data(), size, MPI_CHAR, status.MPI_SOURCE, kMessageTag, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      }
    }
    const Clock::time_point now = Clock::now();
    if (waiting && status.MPI_SOURCE >= 0 && status.MPI_SOURCE < ranks_) {
      heard[static_cast<std::size_t>(status.MPI_SOURCE)] = now;
    }
    for (int r = 1; r < ranks_; ++r) {
      const auto silent = now - heard[static_cast<std::size_t>(r)];
      if (finished[static_cast<std::size_t>(r)] || silent <= timeout) continue;
      if (progress_ != nullptr) progress_->finish();
      std::fprintf(stderr,
                   "quorvant: rank %d has not answered for %.0f s (stopped, or its node lost?); the job ends "
                   "(--rank-timeout sets the wait)\n",
                   r, std::chrono::duration<double>(silent).count());
      std::fflush(stderr);
      end_job(kExitHostError);
    }
    if (!waiting) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (buffer.empty()) continue;
    const char* body = buffer.data() + 1;
    const std::size_t body_size = buffer.size() - 1;
    switch (buffer[0]) {
      case kLine: {
        double copy = 0;
        std::memcpy(&copy, body, sizeof copy);
        // Printed on this thread as a line of that copy, so that the root's
        // console keeps it with the copy's other lines.
        local_->begin_copy(copy);
        local_->print_line(std::string_view(body + sizeof copy, body_size - sizeof copy));
        break;
      }
      case kProgress: {
        std::int64_t counts[2];
        std::memcpy(counts, body, sizeof counts);
        if (progress_ != nullptr) progress_->add_remote_progress(counts[0], counts[1]);
        break;
      }
      case kAlive:
        break;
      case kDone: {
        finished[static_cast<std::size_t>(status.MPI_SOURCE)] = true;
        std::lock_guard<std::mutex> lock(done_mutex_);
        ++ranks_done_;
        done_signal_.notify_all();
        break;
      }
      case kError: {
        int exit_code = 0;
        std::memcpy(&exit_code, body, sizeof exit_code);
        if (progress_ != nullptr) progress_->finish();
        std::fprintf(stderr, "quorvant: rank %d: %.*s\n", status.MPI_SOURCE,
                     static_cast<int>(body_size - sizeof exit_code), body + sizeof exit_code);
        std::fflush(stderr);
        end_job(exit_code);
      }
    }
  }
}

void MpiDistribution::forward_loop() {
  auto last_sent = std::chrono::steady_clock::now();
  while (true) {
    // Once stopped, what was queued before is sent without waiting, and the loop ends.
    const bool stopping = stop_.load();
    std::deque<std::string> taken = forwarder_->take(std::chrono::milliseconds(stopping ? 0 : 250));
    // Rank 0 counts a rank that sends nothing for long as lost: a sign of life.
    if (!stopping && std::chrono::steady_clock::now() - last_sent >= kAliveInterval) {
      taken.push_back(message(kAlive, nullptr, 0, ""));
    }
    for (std::string& m : taken) {
      if (m.empty()) continue;
      std::lock_guard<std::mutex> lock(mpi_mutex_);
      MPI_Send(m.data(), static_cast<int>(m.size()), MPI_CHAR, 0, kMessageTag, MPI_COMM_WORLD);
      last_sent = std::chrono::steady_clock::now();
    }
    if (stopping) return;
  }
}

void MpiDistribution::stop_comm_thread() {
  stop_.store(true);
  if (forwarder_ != nullptr) forwarder_->push(std::string());  // wakes it; an empty message is not sent
  if (comm_thread_.joinable()) comm_thread_.join();
}

void MpiDistribution::end_job(int exit_code) {
  // MPI_Abort can hang when the launcher is already ending the job (a plain
  // scancel), and the lock can be held by a call that waits on a rank that
  // is gone: the process ends in time all the same.
  exit_after(kEndGrace, exit_code);
  std::lock_guard<std::mutex> lock(mpi_mutex_);
  MPI_Abort(MPI_COMM_WORLD, exit_code);
  std::_Exit(exit_code);
}

void MpiDistribution::abort_run(std::exception_ptr failure) {
  const Failure f = describe(failure);
  if (rank_ == 0) {
    if (progress_ != nullptr) progress_->finish();
    std::fprintf(stderr, "quorvant: %s\n", f.text.c_str());
    std::fflush(stderr);
    end_job(f.exit_code);
  }
  // Rank 0 ends the job once the message is there. This rank does not wait
  // longer: when Slurm cancels a job it signals every rank at once, and
  // rank 0 may be gone or its abort ignored while the job is being killed.
  exit_after(kEndGrace, f.exit_code);
  if (forwarder_ != nullptr) {
    forwarder_->push(message(kError, &f.exit_code, sizeof f.exit_code, f.text));
    stop_comm_thread();  // sends what was queued, the error last
  }
  std::this_thread::sleep_for(2 * kEndGrace);
  std::_Exit(f.exit_code);
}

bool MpiDistribution::gather(OwnedParameters& batch, ResultArrays& results, HostServices& local) {
  const auto start = std::chrono::steady_clock::now();
  if (rank_ != 0) {
    forwarder_->push(message(kDone, nullptr, 0, ""));
    stop_comm_thread();
  } else {
    // Waiting for the other ranks, rank 0 still answers a signal of its own.
    std::unique_lock<std::mutex> lock(done_mutex_);
    while (!done_signal_.wait_for(lock, std::chrono::milliseconds(50), [this] { return ranks_done_ == ranks_ - 1; })) {
      if (ConsoleHost::interrupt_signal() != 0) {
        lock.unlock();
        abort_run(std::make_exception_ptr(InterruptError()));
      }
    }
    lock.unlock();
    stop_comm_thread();
  }
  // Every message of the run has arrived: only results travel from here on,
  // rank by rank in rank order, each rank's in one fixed order.
  std::lock_guard<std::mutex> lock(mpi_mutex_);
  const std::int64_t steps = results.step_time.dims().empty() ? 0 : results.step_time.dims()[0];
  if (rank_ != 0) {
    const std::int64_t n = static_cast<std::int64_t>(results.copy_finished.size());
    send_doubles(batch.record.Particlevpar.data, 3 * n, 0);
    send_doubles(batch.record.collisionguest.data, n, 0);
    send_doubles(results.carry_time.data(), n, 0);
    if (results.has_tracks()) {
      for (const HostArray* a : {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time})
        send_doubles(a->data(), static_cast<std::int64_t>(a->numel()), 0);
    }
    // Every rank has the orientation history or none (the same inputs and options).
    if (!results.quat_track.dims().empty()) {
      send_doubles(results.quat_track.data(), static_cast<std::int64_t>(results.quat_track.numel()), 0);
    }
    // And the encounter record likewise.
    if (!results.encounter_track.dims().empty()) {
      send_doubles(results.encounter_track.data(), static_cast<std::int64_t>(results.encounter_track.numel()), 0);
    }
    gather_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return false;
  }

  const std::int64_t N = whole_.count();
  ResultArrays all;
  all.track_every = results.track_every;
  all.copy_finished.assign(static_cast<std::size_t>(N), 1);
  if (results.has_tracks()) {
    all.vel_track = HostArray(local, {3, steps, N});
    all.pos_track = HostArray(local, {3, steps, N});
    all.omega_track = HostArray(local, {3, steps, N});
    all.step_time = HostArray(local, {steps, N});
  }
  all.carry_time = HostArray(local, {1, N});
  all.rotation = results.rotation;
  all.force_cutoff = results.force_cutoff;
  const bool orientation = !results.quat_track.dims().empty();
  if (orientation) all.quat_track = HostArray(local, {4, steps, N});
  const bool encounters = !results.encounter_track.dims().empty();
  if (encounters) all.encounter_track = HostArray(local, {3, steps, N});
  std::vector<double> drift(static_cast<std::size_t>(3 * N));  // Particlevpar, N x 3
  std::vector<double> counts(static_cast<std::size_t>(N));     // collisionguest
  HostArray* whole_arrays[] = {&all.vel_track, &all.pos_track, &all.omega_track, &all.step_time};
  const std::int64_t per_copy[] = {3 * steps, 3 * steps, 3 * steps, steps};

  // Each block into place: rows `at`.. of Particlevpar, slices `at`.. of the rest.
  auto place_rows = [&](const double* rows, std::int64_t n, std::int64_t at) {
    for (std::int64_t c = 0; c < 3; ++c) std::copy_n(rows + c * n, n, drift.data() + c * N + at);
  };
  {
    const std::int64_t n = static_cast<std::int64_t>(results.copy_finished.size());
    place_rows(batch.record.Particlevpar.data, n, 0);
    std::copy_n(batch.record.collisionguest.data, n, counts.data());
    std::copy_n(results.carry_time.data(), n, all.carry_time.data());
    const HostArray* own[] = {&results.vel_track, &results.pos_track, &results.omega_track, &results.step_time};
    if (results.has_tracks())
      for (int a = 0; a < 4; ++a) std::copy_n(own[a]->data(), per_copy[a] * n, whole_arrays[a]->data());
    if (orientation) std::copy_n(results.quat_track.data(), 4 * steps * n, all.quat_track.data());
    if (encounters) std::copy_n(results.encounter_track.data(), 3 * steps * n, all.encounter_track.data());
  }
  results = ResultArrays();  // rank 0's block is in place: free it before the others arrive
  std::vector<double> rows;
  for (int r = 1; r < ranks_; ++r) {
    const CopySpan block = block_of_copies(whole_, r, ranks_);
    const std::int64_t n = block.count();
    const std::int64_t at = block.first - whole_.first;
    rows.resize(static_cast<std::size_t>(3 * n));
    receive_doubles(rows.data(), 3 * n, r);
    place_rows(rows.data(), n, at);
    receive_doubles(counts.data() + at, n, r);
    receive_doubles(all.carry_time.data() + at, n, r);
    if (all.has_tracks())
      for (int a = 0; a < 4; ++a) receive_doubles(whole_arrays[a]->data() + per_copy[a] * at, per_copy[a] * n, r);
    if (orientation) receive_doubles(all.quat_track.data() + 4 * steps * at, 4 * steps * n, r);
    if (encounters) receive_doubles(all.encounter_track.data() + 3 * steps * at, 3 * steps * n, r);
  }
  set_scalar_input(batch, "threadc", static_cast<double>(N));
  set_matrix_input(batch, "Particlevpar", MatrixValue{N, 3, std::move(drift)});
  set_matrix_input(batch, "collisionguest", MatrixValue{N, 1, std::move(counts)});
  results = std::move(all);
  gather_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

}  // namespace quorvant::cli
