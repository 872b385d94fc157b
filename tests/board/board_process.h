/*
 * Runs a server binary as a child process and talks to it over HTTP on the loopback address. The
 * constructor forks, then reads the child's standard output through a pipe until a line tells the
 * port, which callers pass on to request() or get(). The object owns the child, and its destructor
 * ends and reaps it. Failures show as values: a port of 0, or a Reply whose status is 0.
 */
#pragma once

// A sorori-board the test starts on 127.0.0.1 and a plain HTTP client for it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/json.hpp>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace sorori::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

class BoardProcess {
 public:
  // Starts `binary` with `args`; port() is 0 when it did not say where it listens in time.
  BoardProcess(const std::string& binary, std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) return;
    // By convention argv[0] is the program itself, and execv below takes its path from there.
    args.insert(args.begin(), binary);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Output may arrive in pieces, so reading goes on until a whole line is in; the port could
    // otherwise be cut in half. Each poll waits at most a second, so the deadline is looked at
    // again even when the child stays silent.
    while (std::chrono::steady_clock::now() < deadline && line.find('\n') == std::string::npos) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      char c[256];
      const ssize_t n = ::read(out[0], c, sizeof c);
      // End of file comes once the child has exited, a failed execv included, because the parent
      // has closed its own copy of the write end.
      if (n <= 0) break;
      line.append(c, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    const std::size_t at = line.find("127.0.0.1:");
    if (at != std::string::npos) port_ = static_cast<unsigned short>(std::stoi(line.substr(at + 10)));
  }
  ~BoardProcess() { kill(SIGTERM); }
  BoardProcess(const BoardProcess&) = delete;
  BoardProcess& operator=(const BoardProcess&) = delete;

  unsigned short port() const { return port_; }
  // Sends `sig` and waits for the end; the exit status.
  int kill(int sig) {
    // A pid of -1 passed to ::kill would signal every process the user may signal, so a child that
    // never started or was already waited for stops here. The wait below blocks, so `sig` has to
    // be one that ends the child.
    if (pid_ <= 0) return -1;
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // This is the raw value from waitpid: a plain exit with code 1 gives 256 on Linux, so take it
    // apart with WIFEXITED and WEXITSTATUS.
    return status;
  }
  bool alive() const { return pid_ > 0 && ::kill(pid_, 0) == 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

struct Reply {
  int status = 0;  // 0: no answer
  std::string body;
  std::map<std::string, std::string> headers;
  boost::json::value json() const {
    boost::system::error_code ec;
    auto v = boost::json::parse(body, ec);
    // A body that does not parse yields a JSON null, the same as a body of "null".
    return ec ? boost::json::value() : v;
  }
};

inline Reply request(unsigned short port, http::verb method, const std::string& target, const std::string& body = "",
                     const std::map<std::string, std::string>& headers = {}, int timeoutMs = 30000) {
  Reply r;
  try {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::milliseconds(timeoutMs));
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req{method, target, 11};
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [k, v] : headers) req.set(k, v);
    req.body() = body;
    if (method == http::verb::post) req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // 64 << 20 is 67108864 bytes; a longer body makes the read throw, which leaves status at 0.
    parser.body_limit(std::uint64_t{64} << 20);
    http::read(stream, buffer, parser);
    const auto& res = parser.get();
    r.status = static_cast<int>(res.result_int());
    r.body = res.body();
    // Names keep the server's spelling and the map compares case, so look them up as sent; of a
    // repeated header the last value stays.
    for (const auto& f : res) r.headers[std::string(f.name_string())] = std::string(f.value());
  } catch (const std::exception&) {
  }
  return r;
}

inline Reply get(unsigned short port, const std::string& target) { return request(port, http::verb::get, target); }

}  // namespace sorori::test
