#pragma once

// A PostgreSQL 15 of the test's own: a cluster made in a temporary folder and started on a
// free port of 127.0.0.1, stopped and removed at the end. PostgreSQL refuses to run as
// root, so under root it runs as the `postgres` user (as the suite does in CI).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sorori::test {

inline constexpr const char* kPostgresBin = "/usr/lib/postgresql/15/bin";

inline int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

// Starts `argv` (as the postgres user when this process is root, so that the process id
// is the server's own); its process id.
inline pid_t spawnAsPostgres(std::vector<std::string> argv, const std::string& log) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  uid_t uid = 0;
  gid_t gid = 0;
  const bool root = ::geteuid() == 0;
  if (root) {
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) return -1;
    uid = pw->pw_uid;
    gid = pw->pw_gid;
  }
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0))
    ::_exit(126);
  ::execv(args[0], args.data());
  ::_exit(127);
}

class TempPostgres {
 public:
  // Why there is none, when the machine has no PostgreSQL 15 or it would not start.
  std::string why;

  TempPostgres() {
    if (!std::filesystem::exists(std::string(kPostgresBin) + "/initdb")) {
      why = "PostgreSQL 15 is not installed (scripts/ensure-packages board)";
      return;
    }
    char tmpl[] = "/tmp/sorori-board-pg-XXXXXX";
    if (!::mkdtemp(tmpl)) {
      why = "no temporary folder";
      return;
    }
    dir_ = tmpl;
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    log_ = dir_ + "/log";
    const pid_t init = spawnAsPostgres({std::string(kPostgresBin) + "/initdb", "-D", dir_ + "/data", "-U", "board",
                                        "--auth=trust", "-E", "UTF8", "--no-sync"},
                                       log_);
    int status = 0;
    if (init < 0 || ::waitpid(init, &status, 0) != init || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      why = "initdb failed (see " + log_ + ")";
      return;
    }
    for (int attempt = 0; attempt < 5 && !running(); ++attempt) start();
    if (!running()) why = "postgres did not start (see " + log_ + ")";
  }
  ~TempPostgres() {
    stop();
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
    }
  }
  TempPostgres(const TempPostgres&) = delete;
  TempPostgres& operator=(const TempPostgres&) = delete;

  bool running() const { return pid_ > 0; }
  std::string uri() const { return "postgresql://board@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

  // Stops the server at once (its fast shutdown); start() brings it back on the same port.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGINT);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool start() {
    if (port_ == 0) port_ = freePort();
    pid_ = spawnAsPostgres({std::string(kPostgresBin) + "/postgres", "-D", dir_ + "/data", "-p",
                            std::to_string(port_), "-k", dir_, "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off",
                            "-c", "max_connections=40"},
                           log_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
      if (PQping(uri().c_str()) == PQPING_OK) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up, most likely the port was taken
        pid_ = -1;
        port_ = 0;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return pid_ > 0 && PQping(uri().c_str()) == PQPING_OK;
  }

 private:
  std::string dir_, log_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace sorori::test
