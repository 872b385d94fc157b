/*
 * Runs on both sides of a pair of pipes: the parent starts a worker, feeds it the run's bytes and
 * collects one JSON line, while the worker limits itself, replays the run and answers. The parent
 * passes the limits as arguments, in the order workerMain reads them. A verdict crosses the pipe
 * through verdictJson and verdictOfJson, so their keys must agree. Failures come back as an exit
 * status or a signal, which the parent turns into a reason once it has reaped the process.
 */
#include "board/worker.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <chrono>
#include <cstring>
#include <iostream>
#include <new>
#include <vector>

extern char** environ;

namespace sorori::board {


// Exit statuses of the worker beyond 0 (a verdict written).
constexpr int kWorkerOutOfMemory = 4;
constexpr int kWorkerTooLong = 5;
constexpr int kWorkerFailed = 6;

// The "fault" key is written only when there is a fault, so its absence is what tells the reader
// that the run was not refused.
std::string verdictJson(const Verdict& v) {
  nlohmann::ordered_json o;
  o["cleared"] = v.cleared;
  o["clear_seconds"] = v.clearSeconds;
  o["length_ms"] = v.lengthMs;
  o["splits"] = v.splits;
  if (v.fault) o["fault"] = *v.fault;
  o["fair"] = v.fair;
  o["unfair_tick"] = v.unfairTick;
  o["unfair_line"] = v.unfairLine;
  o["unfair_block"] = v.unfairBlock;
  o["sandbox"] = v.sandbox;
  // A fault quotes the run's own line, which need not be UTF-8.
  return o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Throws on malformed JSON, a missing required key or a value of the wrong type; replayInWorker
// catches this and reports a failed replay.
Verdict verdictOfJson(std::string_view text) {
  const nlohmann::json o = nlohmann::json::parse(text);
  Verdict v;
  v.cleared = o.at("cleared").get<bool>();
  v.clearSeconds = o.at("clear_seconds").get<std::int32_t>();
  v.lengthMs = o.at("length_ms").get<std::int64_t>();
  v.splits = o.at("splits").get<std::vector<std::int64_t>>();
  if (o.contains("fault")) v.fault = o.at("fault").get<std::string>();
  v.fair = o.at("fair").get<bool>();
  v.unfairTick = o.at("unfair_tick").get<std::int64_t>();
  v.unfairLine = o.at("unfair_line").get<std::int64_t>();
  v.unfairBlock = o.at("unfair_block").get<std::string>();
  if (o.contains("sandbox")) v.sandbox = o.at("sandbox").get<std::string>();
  return v;
}

namespace {

// Soft and hard limit get the same value, so an unprivileged process cannot raise it again.
void setLimit(int resource, rlim_t value) {
  const rlimit r{value, value};
  ::setrlimit(resource, &r);
}

// Cuts the worker off from the network and the files: no descriptors beyond the three it
// was given and none to open (a socket is a descriptor too: socket() fails, so there is no
// network), the empty folder as its root (or, unprivileged, as its working folder), nothing
// to write. (A network namespace of its own would cost more than the replay itself.)
// What it could have is said in `sandbox`.
void shutIn(const char* folder, std::string& sandbox) {
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  if (::chroot(folder) == 0) {
    // chroot leaves the working directory where it was, so without this step relative paths would
    // still start outside the new root.
    if (::chdir("/") != 0) ::_exit(kWorkerFailed);
    sandbox = "an empty root";
  } else if (::chdir(folder) == 0) {
    sandbox = "an empty working folder (no chroot allowed here)";
  } else {
    ::_exit(kWorkerFailed);
  }
  sandbox += ", no descriptor to open: no file, no socket, no network";
  ::close_range(3, ~0U, 0);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers test whether memory can be read by writing it into a pipe of their own.
  setLimit(RLIMIT_NOFILE, 5);
  // The limit is one above the highest descriptor number allowed: 5 permits 0 to 4, and 0 to 2 are
  // taken.
  sandbox += " (the sanitizers' build: two descriptors left for their pipe)";
#else
  // Descriptors already open keep working under a limit of zero, so the worker can still read the
  // run and write its verdict.
  setLimit(RLIMIT_NOFILE, 0);
#endif
  // This limit concerns regular files, so writing the verdict into the pipe is unaffected.
  setLimit(RLIMIT_FSIZE, 0);
  setLimit(RLIMIT_CORE, 0);
}

}  // namespace

int workerMain(int argc, char** argv) {
  if (argc < 5) return kWorkerFailed;
  const char* folder = argv[1];
  const auto cpu = static_cast<rlim_t>(std::atoll(argv[2]));
  const auto memory = static_cast<rlim_t>(std::atoll(argv[3]));
  const auto cap = static_cast<std::size_t>(std::atoll(argv[4]));
  std::string sandbox;
  // Comes before the first byte of the run is read, so reading, replaying and answering all happen
  // under the restrictions.
  shutIn(folder, sandbox);
  setLimit(RLIMIT_CPU, cpu);
#if defined(__SANITIZE_ADDRESS__)
  (void)memory;  // AddressSanitizer reserves far more address space than it uses
  sandbox += ", no memory limit (AddressSanitizer)";
#else
  // Past this limit an allocation fails and surfaces as std::bad_alloc, which the handler below
  // turns into its own exit status.
  setLimit(RLIMIT_AS, memory);
#endif
  try {
    std::string run;
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(0, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      run.append(buf, static_cast<std::size_t>(n));
      if (run.size() > cap) return kWorkerTooLong;
    }
    Verdict v = verifyRun(run);
    v.sandbox = sandbox;
    const std::string out = verdictJson(v) + "\n";
    std::size_t done = 0;
    // A pipe may take only part of the line at once, so the rest is sent from where the last write
    // stopped.
    while (done < out.size()) {
      const ssize_t n = ::write(1, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return kWorkerFailed;
      done += static_cast<std::size_t>(n);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return kWorkerOutOfMemory;
  } catch (...) {
    return kWorkerFailed;
  }
}

namespace {

// Sole owner of a descriptor, with -1 for none. The move constructor empties its source and rules
// out copying, so no descriptor is closed twice; reset may be called repeatedly.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

}  // namespace

std::variant<Verdict, WorkerFailure> replayInWorker(const std::string& executable, const std::string& emptyFolder,
                                                    std::string_view bytes, const WorkerLimits& limits) {
  if (static_cast<std::int64_t>(bytes.size()) > limits.runBytes)
    return WorkerFailure{"the run is longer than " + std::to_string(limits.runBytes) + " bytes"};
  int in[2], out[2];
  // Close-on-exec keeps the parent's ends out of the worker. If the worker inherited the write end
  // of its own input, it would never see end of input. The copies made by dup2 on 0 and 1 stay
  // open across exec.
  if (::pipe2(in, O_CLOEXEC) != 0) return WorkerFailure{"the replay could not be started"};
  Fd inRead(in[0]), inWrite(in[1]);
  if (::pipe2(out, O_CLOEXEC) != 0) return WorkerFailure{"the replay could not be started"};
  Fd outRead(out[0]), outWrite(out[1]);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, inRead.fd, 0);
  posix_spawn_file_actions_adddup2(&fa, outWrite.fd, 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {executable,
                                   emptyFolder,
                                   std::to_string(limits.cpuSeconds),
                                   std::to_string(limits.memoryBytes),
                                   std::to_string(limits.runBytes)};
  // These pointers lead into the strings of args, which must stay unchanged until the spawn
  // returns.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, executable.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent gives up the worker's ends. While it held the answer pipe's write end itself,
  // reading could not reach end of file.
  inRead.reset();
  outWrite.reset();
  if (rc != 0) return WorkerFailure{"the replay could not be started"};

  ::fcntl(inWrite.fd, F_SETFL, O_NONBLOCK);
  ::fcntl(outRead.fd, F_SETFL, O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.wallMs);
  std::size_t sent = 0;
  std::string answer;
  bool timedOut = false;
  constexpr std::size_t kAnswerCap = 1 << 16;
  if (bytes.empty()) inWrite.reset();
  while (outRead.fd >= 0) {
    // Rounds down to whole milliseconds, so 0.6 ms left counts as expired. Stopping at zero also
    // keeps a negative timeout, which means wait forever, from reaching poll.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timedOut = true;
      break;
    }
    pollfd fds[2] = {{outRead.fd, POLLIN, 0}, {inWrite.fd, POLLOUT, 0}};
    // Once the input is closed only the first entry is polled.
    const int n = ::poll(fds, inWrite.fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (inWrite.fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t w = ::write(inWrite.fd, bytes.data() + sent, bytes.size() - sent);
      if (w > 0) sent += static_cast<std::size_t>(w);
      // A lasting write error ends the sending only; the loop goes on reading, and the exit status
      // explains an early end. Closing after the last byte gives the worker its end of input.
      if (w < 0 && errno != EAGAIN && errno != EINTR) inWrite.reset();
      else if (sent == bytes.size()) inWrite.reset();
    }
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
      char buf[4096];
      const ssize_t r = ::read(outRead.fd, buf, sizeof buf);
      if (r > 0) {
        answer.append(buf, static_cast<std::size_t>(r));
        // Leaving with the pipe still open marks the worker for the kill below.
        if (answer.size() > kAnswerCap) break;
      } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
        outRead.reset();
      }
    }
  }
  // An open answer pipe here means the loop was left early; without the kill, waitpid could block
  // on a worker still running.
  if (timedOut || outRead.fd >= 0) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested before the signal, since the parent's own SIGKILL would otherwise be reported as the
  // CPU limit.
  if (timedOut) return WorkerFailure{"the replay passed its wall time limit of " + std::to_string(limits.wallMs) + " ms"};
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    // With equal soft and hard CPU limits Linux sends SIGKILL rather than SIGXCPU, so both are
    // read as that limit.
    if (sig == SIGXCPU || sig == SIGKILL)
      return WorkerFailure{"the replay passed its CPU time limit of " + std::to_string(limits.cpuSeconds) + " s"};
    return WorkerFailure{std::string("the replay failed: ") + ::strsignal(sig)};
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : kWorkerFailed;
  if (code == kWorkerOutOfMemory)
    return WorkerFailure{"the replay passed its memory limit of " + std::to_string(limits.memoryBytes >> 20) + " MiB"};
  if (code == kWorkerTooLong)
    return WorkerFailure{"the run is longer than " + std::to_string(limits.runBytes) + " bytes"};
  if (code != 0) return WorkerFailure{"the replay failed"};
  try {
    return verdictOfJson(answer);
  } catch (...) {
    return WorkerFailure{"the replay failed"};
  }
}

}  // namespace sorori::board
