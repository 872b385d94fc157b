/*
 * Serves the board over HTTP: takes runs in, has new ones replayed by a worker process, and
 * answers with JSON or files. Each connection is a Session on its own strand that reads one
 * request, passes it to Impl::handle and writes the answer before reading the next. Static files
 * are answered on the network threads, board reads on storagePool and submitted runs on
 * replayPool, whose answers are posted back to the strand. These threads share the rate limiters
 * and the atomic counters. listen must come before run, and stop makes run return. reverifyAll
 * needs no server and replays stored runs one by one.
 */
#include "board/server.h"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <boost/json.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <unordered_map>

#include "board/sha256.h"

namespace sorori::board {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace json = boost::json;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

using Response = http::response<http::string_body>;

// The time in UTC to the millisecond. Pool threads call this at the same time, hence gmtime_r with
// its own tm and not gmtime, which shares one.
std::string nowIso() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // The count is split in two: 1500 ms gives 1 second here and 500 for the ".500" at the end.
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

// A token bucket per key: `perMinute` a minute, `burst` at once.
class RateLimiter {
 public:
  // The rate is kept per second: 30 a minute is 0.5. A burst below 1 is raised to 1, since a
  // bucket that cannot hold a whole token would never let anything through.
  RateLimiter(int perMinute, int burst) : rate_(perMinute / 60.0), burst_(std::max(1, burst)) {}

  // None when `key` may go on now, else the seconds until it may.
  std::optional<int> take(const std::string& key) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    // The map is swept only once it has outgrown its cap, so an ordinary call costs one lookup.
    if (buckets_.size() > kMaxKeys) forgetFull(now);
    // A key not seen before starts with a full bucket. try_emplace leaves a known key's bucket as
    // it was, and only that one needs refilling below.
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{double(burst_), now});
    Bucket& b = it->second;
    if (!fresh) {
      // Refilled on demand from the time passed, so no timer is needed. At 0.5 a second, 4 seconds
      // add 2 tokens, but never beyond the burst.
      b.tokens = std::min<double>(burst_, b.tokens + std::chrono::duration<double>(now - b.last).count() * rate_);
      b.last = now;
    }
    if (b.tokens >= 1) {
      b.tokens -= 1;
      return std::nullopt;
    }
    // The time until one whole token is there, rounded up: with 0.2 tokens at 0.5 a second it is
    // 0.8 / 0.5 = 1.6, so 2 seconds. A refused call takes nothing, so asking again does not
    // lengthen the wait.
    return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / rate_)));
  }

 private:
  static constexpr std::size_t kMaxKeys = 100000;
  struct Bucket {
    double tokens;
    Clock::time_point last;
  };
  // Called with mutex_ held. A bucket that would be full by now behaves just like a new one, so
  // dropping it changes nothing for its key.
  void forgetFull(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
      const double t = it->second.tokens + std::chrono::duration<double>(now - it->second.last).count() * rate_;
      it = t >= burst_ ? buckets_.erase(it) : std::next(it);
    }
    if (buckets_.size() > kMaxKeys) buckets_.clear();  // a flood of addresses: start afresh
  }
  double rate_;
  int burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// Turns %XX into its byte and + into a space: "%2F" gives 2 * 16 + 15 = 47, a slash. On a bad or
// cut-off escape ok becomes false and the text returned is only the part before it. The result can
// hold any byte, zero included, so callers check it themselves.
std::string percentDecode(std::string_view s, bool& ok) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  ok = true;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      if (i + 2 >= s.size() || hex(s[i + 1]) < 0 || hex(s[i + 2]) < 0) {
        ok = false;
        return out;
      }
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else if (s[i] == '+') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

// Checks the lead bytes and that each is followed by as many continuation bytes as it announces.
// For 0xC3 0xA9 the lead gives n = 1, and 0xA9 >> 6 is 2, as a continuation byte must be.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // n is the number of bytes that follow the lead; 9 marks a byte that cannot begin a character.
    const std::size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    // i + n is the index of the character's last byte, so a character cut off by the end of the
    // text is refused before the loop reads past it.
    if (n == 9 || (n > 0 && i + n >= s.size())) return false;
    for (std::size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n + 1;
  }
  return true;
}

// A name a player may take: 1 to 32 bytes of UTF-8, no control characters.
bool validName(const std::string& name) {
  // The length is in bytes, not characters: 32 Latin letters fit, but only 16 letters of two bytes
  // each.
  if (name.empty() || name.size() > 32 || !validUtf8(name)) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return false;
  // A name made of spaces alone is refused.
  return name.find_first_not_of(' ') != std::string::npos;
}

// A key: 16 to 128 printable ASCII characters.
bool validKey(std::string_view key) {
  // The space is refused as well, as the test below starts at 0x21.
  if (key.size() < 16 || key.size() > 128) return false;
  for (unsigned char c : key)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

// The form of an id made by sha256Hex: 64 digits, lower case only. It is checked before the id
// reaches the storage or a file name in a header.
bool validId(std::string_view id) {
  return id.size() == 64 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

struct Query {
  std::string path;
  std::unordered_map<std::string, std::string> params;
  bool ok = true;
};

// Splits the target first and decodes the pieces after, so an escaped & or = inside a value stays
// part of it. A key without = gets an empty value, and of a repeated key the last one counts. A
// bad escape anywhere clears ok, and handle then refuses the whole request.
Query parseTarget(std::string_view target) {
  Query q;
  const std::size_t qm = target.find('?');
  q.path = percentDecode(target.substr(0, qm), q.ok);
  if (qm == std::string_view::npos) return q;
  std::string_view rest = target.substr(qm + 1);
  while (!rest.empty() && q.ok) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t eq = pair.find('=');
    bool ok1 = true, ok2 = true;
    std::string k = percentDecode(pair.substr(0, eq), ok1);
    std::string v = eq == std::string_view::npos ? "" : percentDecode(pair.substr(eq + 1), ok2);
    q.ok = q.ok && ok1 && ok2;
    q.params[std::move(k)] = std::move(v);
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return q;
}

// The public form of a run. The file itself is left out; it has its own path. rank is always
// present, null for a run without one, while unfair_tick appears only when fair is false.
json::object runJson(const RunRecord& r, std::optional<std::int64_t> rank) {
  json::object o;
  o["id"] = r.id;
  o["name"] = r.name;
  o["time"] = r.clearSeconds;
  o["length_ms"] = r.lengthMs;
  json::array splits;
  for (std::int64_t s : r.splits) splits.push_back(s);
  o["splits"] = std::move(splits);
  o["date"] = r.date;
  o["build"] = r.build;
  o["board"] = r.toolAssisted ? "tool" : "hand";
  o["fair"] = r.fair;
  if (!r.fair) o["unfair_tick"] = r.unfairTick;
  o["stale"] = r.stale;
  if (rank) o["rank"] = *rank;
  else o["rank"] = nullptr;
  return o;
}

}  // namespace

// The state behind Server, shared by the sessions and the jobs of both pools. Members are built in
// the order they are declared, so options must stay ahead of the io_context, pools and limiters
// that are sized from it.
struct Server::Impl {
  Impl(Storage& s, ServerOptions o)
      : storage(s),
        options(std::move(o)),
        ioc(options.ioThreads),
        acceptor(ioc),
        replayPool(static_cast<std::size_t>(options.replayWorkers)),
        storagePool(static_cast<std::size_t>(options.storageThreads)),
        perAddress(options.requestsPerMinute, options.requestsPerMinute),
        submissionsPerAddress(options.submissionsPerMinute, options.submissionsPerMinute),
        submissionsPerKey(options.submissionsPerKeyPerMinute, options.submissionsPerKeyPerMinute) {}

  // Held by reference: the storage must outlive the server and take calls from several threads,
  // since both pools use it.
  Storage& storage;
  ServerOptions options;
  net::io_context ioc;
  tcp::acceptor acceptor;
  net::thread_pool replayPool;
  net::thread_pool storagePool;
  // Each limiter gets the same number as rate and burst, so a whole minute's allowance may be
  // spent at once.
  RateLimiter perAddress, submissionsPerAddress, submissionsPerKey;
  std::atomic<int> connections{0};
  // Runs waiting for a replay and runs in one, counted together. submit adds to it and the job on
  // replayPool takes away.
  std::atomic<int> replaysPending{0};

  class Session;
  void accept();

  // --- Answers
  static Response answer(http::status status, const json::value& body, unsigned version, bool keepAlive) {
    Response res{status, version};
    res.set(http::field::content_type, "application/json");
    res.set(http::field::cache_control, "no-store");
    res.body() = json::serialize(body) + "\n";
    res.keep_alive(keepAlive);
    // Sets Content-Length from the body, so it has to follow the line that fills the body.
    res.prepare_payload();
    return res;
  }
  static Response error(http::status status, std::string code, std::string message, unsigned version, bool keepAlive,
                        std::optional<int> retryAfter = std::nullopt) {
    json::object o;
    o["error"] = code;
    o["message"] = message;
    if (retryAfter) o["retry_after"] = *retryAfter;
    Response res = answer(status, o, version, keepAlive);
    // The wait is given twice, in the header for plain HTTP clients and in the body for a page's
    // script.
    if (retryAfter) res.set(http::field::retry_after, std::to_string(*retryAfter));
    return res;
  }

  using Reply = std::function<void(Response)>;
  // Calls reply exactly once, either before returning or later from a pool thread, so reply must
  // not count on the caller's thread.
  void handle(http::request<http::string_body>&& req, const std::string& address, Reply reply);
  void submit(http::request<http::string_body>&& req, const Query& q, Reply reply);
  Response read(const http::request<http::string_body>& req, const Query& q);
  Response staticFile(const http::request<http::string_body>& req, const std::string& path);
  Response judged(const http::request<http::string_body>& req, const std::string& name, bool tool,
                  const std::string& file, const std::variant<Verdict, WorkerFailure>& verdict);
};

class Server::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  // Counts itself in connections for as long as it lives. Reading begins in start and not here,
  // because shared_from_this works only once a shared_ptr owns the session.
  Session(Impl& server, tcp::socket socket)
      : server_(server), stream_(std::move(socket)), timer_(stream_.get_executor()) {
    ++server_.connections;
    beast::error_code ec;
    // The client may be gone already; such sessions share the address "?" in the rate limiters.
    const auto ep = stream_.socket().remote_endpoint(ec);
    address_ = ec ? "?" : ep.address().to_string();
  }
  ~Session() { --server_.connections; }

  void start() { readHeader(true); }

 private:
  void readHeader(bool first) {
    // A parser reads one message only, so each request gets a new one. buffer_ is kept, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.options.headerBytes));
    parser_->body_limit(static_cast<std::uint64_t>(server_.options.bodyBytes));
    // The first request has to arrive within the header's time. Later ones get the idle time,
    // which covers both the wait between requests and the header itself.
    arm(first ? server_.options.headerTimeoutMs : server_.options.idleTimeoutMs);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec) {
    if (ec) return failed(ec);
    auto& req = parser_->get();
    if (req[http::field::expect] == "100-continue") {
      // The body is wanted only if it may come: a body over the cap is refused at once.
      if (parser_->content_length() && *parser_->content_length() > static_cast<std::uint64_t>(server_.options.bodyBytes))
        return failed(http::error::body_limit);
    }
    if (req[http::field::expect] == "100-continue") {
      // The client holds its body back until it sees this answer. The deadline set in readHeader
      // still runs during the write, and readBody then sets a new one.
      auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
      http::async_write(stream_, *cont, [self = shared_from_this(), cont](beast::error_code e, std::size_t) {
        if (e) return self->failed(e);
        self->readBody();
      });
      return;
    }
    readBody();
  }

  void readBody() {
    arm(server_.options.requestTimeoutMs);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code e, std::size_t) { self->onBody(e); });
  }

  void onBody(beast::error_code ec) {
    if (ec) return failed(ec);
    // No deadline runs while the request is handled: a replay may wait long in the queue, and
    // write sets the next one.
    timer_.cancel();
    auto req = parser_->release();
    const bool keep = req.keep_alive();
    const unsigned version = req.version();
    // The callback holds the session, so the session lives until the answer is ready even with no
    // read or write under way.
    server_.handle(std::move(req), address_, [self = shared_from_this(), keep, version](Response res) {
      // reply may be called on a pool thread. Posting brings the work back to the connection's
      // strand, where the stream and the timer may be touched.
      net::post(self->stream_.get_executor(), [self, res = std::move(res), keep]() mutable {
        // The connection stays open only if both the client and the answer allow it.
        res.keep_alive(keep && res.keep_alive());
        self->write(std::move(res));
      });
    });
    (void)version;
  }

  void write(Response res) {
    // async_write keeps just a reference to the message, so the handler holds the shared pointer
    // until the write is over.
    auto sp = std::make_shared<Response>(std::move(res));
    arm(server_.options.requestTimeoutMs);
    http::async_write(stream_, *sp, [self = shared_from_this(), sp](beast::error_code ec, std::size_t) {
      if (ec || !sp->keep_alive()) return self->close();
      self->readHeader(false);
    });
  }

  // A request that cannot be read: the limit's answer where one is due, then the end.
  void failed(beast::error_code ec) {
    const unsigned version = 11;
    // The client has gone or closed in good order; there is nobody to answer.
    if (ec == http::error::end_of_stream || ec == net::error::connection_reset || ec == net::error::eof) return close();
    // arm cuts a wait by cancelling the socket, which arrives here as an ordinary error; the flag
    // tells it from others. A client that had sent part of a request gets a 408, while a
    // connection that was merely idle is closed without a word.
    if (timedOut_) {
      timedOut_ = false;
      if (parser_ && (parser_->got_some() || buffer_.size() > 0))
        return final(error(http::status::request_timeout, "timeout", "the request took too long to arrive", version));
      return close();
    }
    if (ec == http::error::body_limit)
      return final(error(http::status::payload_too_large, "too_large",
                         "the body is longer than " + std::to_string(server_.options.bodyBytes) + " bytes", version));
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
      return final(error(http::status::request_header_fields_too_large, "header_too_large",
                         "the header is longer than " + std::to_string(server_.options.headerBytes) + " bytes",
                         version));
    return final(error(http::status::bad_request, "bad_request", "the request cannot be read: " + ec.message(), version));
  }

  // The last answer of a connection. The rest of what the client sends is read and let go
  // for a moment, so that the answer is not lost to a reset while the client still writes.
  void final(Response res) {
    res.keep_alive(false);
    auto sp = std::make_shared<Response>(std::move(res));
    arm(5000);
    http::async_write(stream_, *sp, [self = shared_from_this(), sp](beast::error_code ec, std::size_t) {
      if (ec) return self->close();
      beast::error_code e;
      // Tells the client that the answer is complete, while its own side can still be read.
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, e);
      // One limit for the whole drain: drain does not set it again, so a client that keeps sending
      // is cut off after two seconds.
      self->arm(2000);
      self->drain();
    });
  }

  void drain() {
    stream_.async_read_some(net::buffer(discard_), [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->close();
      self->drain();
    });
  }

  // The deadline of what the connection waits for now: past it, the wait is cut.
  void arm(int ms) {
    timer_.expires_after(std::chrono::milliseconds(ms));
    timer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
      if (ec) return;
      if (auto self = weak.lock()) {
        self->timedOut_ = true;
        beast::error_code e;
        // Cancelling makes the pending read or write end with an error. Its own handler then
        // answers or closes, so the session is ended in one place.
        self->stream_.socket().cancel(e);
      }
    });
  }

  void close() {
    timer_.cancel();
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.close();
  }

  // Hides Impl::error within the session: answers made here never keep the connection, because
  // what follows an unreadable request cannot be told apart from it.
  static Response error(http::status s, std::string code, std::string message, unsigned version) {
    return Impl::error(s, std::move(code), std::move(message), version, false);
  }

  Impl& server_;
  beast::tcp_stream stream_;
  net::steady_timer timer_;
  bool timedOut_ = false;
  std::array<char, 4096> discard_{};
  // The number is the most the buffer may hold. Running over it gives buffer_overflow, which
  // failed answers like a header that is too long.
  beast::flat_buffer buffer_{16384};
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string address_;
};

void Server::Impl::accept() {
  // Each connection gets its own strand, so its handlers never run at the same time and Session
  // needs no lock. The next accept is asked for only at the end of this handler, so only one is
  // ever pending.
  acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (!ec) {
      // Test and count cannot race: sessions are made only here, one accept at a time, and others
      // can only lower the number. The sockets turned away are not counted.
      if (connections.load() >= options.maxConnections) {
        // Over the cap: told so at once, and let go.
        auto sp = std::make_shared<tcp::socket>(std::move(socket));
        auto res = std::make_shared<Response>(error(http::status::service_unavailable, "too_many_connections",
                                                    "the board holds as many connections as it can", 11, false, 5));
        http::async_write(*sp, *res, [sp, res](beast::error_code, std::size_t) {
          beast::error_code e;
          sp->shutdown(tcp::socket::shutdown_send, e);
          sp->close(e);
        });
      } else {
        std::make_shared<Session>(*this, std::move(socket))->start();
      }
    }
    // Reached after a failed accept too, so one bad connection does not end the listening. Only a
    // cancelled accept returns above.
    accept();
  });
}

// Runs on the connection's strand and decides where the request is answered. A sent run takes a
// token from perAddress and then one from submissionsPerAddress, so it counts as a request as
// well.
void Server::Impl::handle(http::request<http::string_body>&& req, const std::string& address, Reply reply) {
  const unsigned v = req.version();
  const bool keep = req.keep_alive();
  Query q = parseTarget(std::string_view(req.target().data(), req.target().size()));
  if (!q.ok) return reply(error(http::status::bad_request, "bad_request", "the path cannot be read", v, keep));
  if (auto wait = perAddress.take(address))
    return reply(error(http::status::too_many_requests, "too_many_requests",
                       "this address has made too many requests; wait before the next", v, keep, *wait));
  // The slash is part of the prefix: "/apix" is not an API path and is looked up as a file.
  const bool api = q.path == "/api" || q.path.rfind("/api/", 0) == 0;
  if (req.method() == http::verb::post && q.path == "/api/runs") {
    if (auto wait = submissionsPerAddress.take(address))
      return reply(error(http::status::too_many_requests, "too_many_requests",
                         "this address has sent too many runs; wait before the next", v, keep, *wait));
    return submit(std::move(req), q, std::move(reply));
  }
  if (req.method() != http::verb::get && req.method() != http::verb::head)
    return reply(error(http::status::method_not_allowed, "method_not_allowed", "only GET, and POST to /api/runs", v, keep));
  if (!api) return reply(staticFile(req, q.path));
  auto shared = std::make_shared<http::request<http::string_body>>(std::move(req));
  // Storage calls can block, so they are kept off the network threads, which go on serving other
  // connections. The request, query and reply move into the job because handle returns before it
  // runs.
  net::post(storagePool, [this, shared, q = std::move(q), reply = std::move(reply)] {
    Response res;
    // An exception that left a pool job would end the whole process, so each one becomes an answer
    // here. An unreachable storage is told apart, as the client may try again later.
    try {
      res = read(*shared, q);
    } catch (const StorageUnavailable&) {
      res = error(http::status::service_unavailable, "storage_unavailable", "the board's storage cannot be reached",
                  shared->version(), shared->keep_alive(), options.storageRetryAfterS);
    } catch (const std::exception&) {
      res = error(http::status::internal_server_error, "internal", "the board failed to answer", shared->version(),
                  shared->keep_alive());
    }
    reply(std::move(res));
  });
}

// Answers the GET paths of the API on a storagePool thread. The page numbers are checked first for
// every path, so a bad one is refused even where a single run is asked for.
Response Server::Impl::read(const http::request<http::string_body>& req, const Query& q) {
  const unsigned v = req.version();
  const bool keep = req.keep_alive();
  auto number = [&](const char* key, std::int64_t fallback, std::int64_t lo, std::int64_t hi) -> std::optional<std::int64_t> {
    auto it = q.params.find(key);
    if (it == q.params.end()) return fallback;
    // At most nine digits and nothing else, so stoll can neither throw nor overflow. A missing
    // parameter gives the fallback, a wrong one no value at all.
    if (it->second.empty() || it->second.size() > 9 || it->second.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    const std::int64_t n = std::stoll(it->second);
    if (n < lo || n > hi) return std::nullopt;
    return n;
  };
  const auto page = number("page", 1, 1, 100000000);
  const auto perPage = number("per_page", 50, 1, 100);
  if (!page || !perPage)
    return error(http::status::bad_request, "bad_request", "page is 1 or more, per_page 1 to 100", v, keep);
  // Page 3 of 50 starts after (3 - 1) * 50 = 100 entries. Even the largest page of 100 stays near
  // 10^10, well within 64 bits.
  const std::int64_t offset = (*page - 1) * *perPage;
  json::object out;
  out["page"] = *page;
  out["per_page"] = *perPage;

  if (q.path == "/api/board") {
    auto b = q.params.find("board");
    const std::string which = b == q.params.end() ? "hand" : b->second;
    if (which != "hand" && which != "tool")
      return error(http::status::bad_request, "bad_request", "board is hand or tool", v, keep);
    json::array entries;
    std::int64_t rank = offset;
    // The rank is counted from the position and not looked up: with offset 50 the first entry is
    // 51. It holds only while storage.board gives the runs in rank order.
    for (const RunRecord& r : storage.board(which == "tool", offset, *perPage)) entries.push_back(runJson(r, ++rank));
    out["board"] = which;
    out["entries"] = std::move(entries);
    return answer(http::status::ok, out, v, keep);
  }
  if (q.path == "/api/rejected") {
    json::array entries;
    for (const RejectedRecord& r : storage.rejected(offset, *perPage))
      entries.push_back(json::object{{"id", r.id}, {"name", r.name}, {"reason", r.reason}, {"date", r.date}});
    out["entries"] = std::move(entries);
    return answer(http::status::ok, out, v, keep);
  }
  const std::string players = "/api/players/";
  if (q.path.rfind(players, 0) == 0) {
    // The path was decoded in parseTarget, so the name is compared in its plain form.
    const std::string name = q.path.substr(players.size());
    if (!validName(name)) return error(http::status::bad_request, "bad_name", "no such name can be taken", v, keep);
    json::array runs;
    // Here the runs are one player's and their position says nothing about rank, so each is looked
    // up: one more storage call per run, at most 100 a page.
    for (const RunRecord& r : storage.history(name, offset, *perPage)) runs.push_back(runJson(r, storage.rankOf(r)));
    out["name"] = name;
    out["runs"] = std::move(runs);
    return answer(http::status::ok, out, v, keep);
  }
  const std::string runsPrefix = "/api/runs/";
  if (q.path.rfind(runsPrefix, 0) == 0) {
    std::string id = q.path.substr(runsPrefix.size());
    // "/file" is five characters; cutting them off leaves the bare id for validId.
    const bool file = id.size() > 5 && id.compare(id.size() - 5, 5, "/file") == 0;
    if (file) id.resize(id.size() - 5);
    if (!validId(id)) return error(http::status::not_found, "not_found", "no run has that id", v, keep);
    const auto r = storage.run(id);
    if (!r) return error(http::status::not_found, "not_found", "no run has that id", v, keep);
    if (file) {
      Response res{http::status::ok, v};
      res.set(http::field::content_type, "text/plain; charset=utf-8");
      res.set(http::field::content_disposition, "attachment; filename=\"" + id.substr(0, 16) + ".scn\"");
      // The id is the hash of the file, so what this path returns can never change and may be
      // cached for good.
      res.set(http::field::cache_control, "public, max-age=31536000, immutable");
      res.body() = r->file;
      res.keep_alive(keep);
      res.prepare_payload();
      return res;
    }
    return answer(http::status::ok, runJson(*r, storage.rankOf(*r)), v, keep);
  }
  return error(http::status::not_found, "not_found", "no such path", v, keep);
}

// Runs on the connection's strand. The cheap checks come first, so a malformed request uses up
// neither the key's allowance nor a place in the replay queue.
void Server::Impl::submit(http::request<http::string_body>&& req, const Query& q, Reply reply) {
  const unsigned v = req.version();
  const bool keep = req.keep_alive();
  const auto nameIt = q.params.find("name");
  const std::string name = nameIt == q.params.end() ? "" : nameIt->second;
  if (!validName(name))
    return reply(error(http::status::bad_request, "bad_name", "name: 1 to 32 bytes of UTF-8, no control characters", v, keep));
  const auto key = req["Board-Key"];
  if (!validKey(std::string_view(key.data(), key.size())))
    return reply(error(http::status::bad_request, "bad_key", "Board-Key: 16 to 128 printable ASCII characters", v, keep));
  const auto toolIt = q.params.find("tool_assisted");
  const std::string tool = toolIt == q.params.end() ? "0" : toolIt->second;
  if (tool != "0" && tool != "1")
    return reply(error(http::status::bad_request, "bad_request", "tool_assisted is 0 or 1", v, keep));
  // From here on only the hash stands for the key: the limiter and claimName are given this and
  // never the key itself.
  const std::string keyHash = sha256Hex(std::string_view(key.data(), key.size()));
  if (auto wait = submissionsPerKey.take(keyHash))
    return reply(error(http::status::too_many_requests, "too_many_requests",
                       "this key has sent too many runs; wait before the next", v, keep, *wait));
  // fetch_add returns the count before this run and reserves the place in the same step, so two
  // requests cannot both take the last one. With 2 workers and a queue of 8, the tenth run sees 9
  // and goes on; the eleventh sees 10, gives its place back and is refused.
  if (replaysPending.fetch_add(1) >= options.replayWorkers + options.replayQueue) {
    --replaysPending;
    return reply(error(http::status::service_unavailable, "replay_queue_full",
                       "the board is replaying as many runs as it can; send again later", v, keep, 2));
  }
  auto shared = std::make_shared<http::request<http::string_body>>(std::move(req));
  // The pool has as many threads as options.replayWorkers, and a replay holds its thread until the
  // verdict, so no more than that run at once. The rest wait in the pool's queue.
  net::post(replayPool, [this, shared, name, keyHash, tool = tool == "1", reply = std::move(reply)] {
    Response res;
    try {
      // Asked before the replay, so a name held by another key costs no worker time.
      if (!storage.claimName(name, keyHash)) {
        res = error(http::status::forbidden, "name_taken", "that name belongs to another key", shared->version(),
                    shared->keep_alive());
      } else {
        const std::string& file = shared->body();
        // The same file twice is one run: replayed once.
        const std::string id = sha256Hex(file);
        // The answer shows the stored run, with the name it was first kept under, even if this
        // request gives another.
        if (auto stored = storage.run(id)) {
          json::object o = runJson(*stored, storage.rankOf(*stored));
          o["status"] = o["rank"].is_null() ? "not_ranked" : "ranked";
          o["known"] = true;
          res = answer(http::status::ok, o, shared->version(), shared->keep_alive());
        } else {
          const auto verdict = replayInWorker(options.executable, options.emptyFolder, file, options.worker);
          res = judged(*shared, name, tool, file, verdict);
        }
      }
    } catch (const StorageUnavailable&) {
      res = error(http::status::service_unavailable, "storage_unavailable",
                  "the board's storage cannot be reached; nothing was kept, send the run again later",
                  shared->version(), shared->keep_alive(), options.storageRetryAfterS);
    } catch (const std::exception&) {
      res = error(http::status::internal_server_error, "internal", "the board failed; nothing was kept",
                  shared->version(), shared->keep_alive());
    }
    // Reached after success and after either catch, so the place is given back on each path, and
    // before the client hears the answer.
    --replaysPending;
    reply(std::move(res));
  });
}

// Turns a verdict into a stored record and an answer, on a replayPool thread. Exceptions from the
// storage are left to the catches in submit.
Response Server::Impl::judged(const http::request<http::string_body>& req, const std::string& name, bool tool,
                              const std::string& file, const std::variant<Verdict, WorkerFailure>& verdict) {
  const unsigned v = req.version();
  const bool keep = req.keep_alive();
  const std::string id = sha256Hex(file);
  std::string refusal;
  // A worker that failed gives its reason; a run that did not clear gives its fault, or fixed
  // words if it has none. A cleared run leaves refusal empty, which the next test reads as
  // accepted.
  if (const auto* f = std::get_if<WorkerFailure>(&verdict)) refusal = f->reason;
  else if (!std::get<Verdict>(verdict).cleared) refusal = std::get<Verdict>(verdict).fault.value_or("the run does not clear");
  if (!refusal.empty()) {
    // Of a refused run only the id, name, reason and time are recorded, not the file.
    storage.addRejected({id, name, refusal, nowIso()});
    json::object o{{"status", "refused"}, {"reason", refusal}, {"id", id}};
    return answer(http::status::unprocessable_entity, o, v, keep);
  }
  const Verdict& vd = std::get<Verdict>(verdict);
  RunRecord r;
  r.id = id;
  r.file = file;
  r.name = name;
  r.clearSeconds = vd.clearSeconds;
  r.lengthMs = vd.lengthMs;
  r.splits = vd.splits;
  r.fair = vd.fair;
  r.unfairTick = vd.unfairTick;
  r.toolAssisted = tool;
  // The build that gave the time is kept with the run, as another build may replay it differently;
  // reverifyAll checks for that.
  r.build = options.build;
  r.date = nowIso();
  // The same file may have been sent twice at once, with both requests finding no stored run.
  // addRun settles it, so the answer is built from the run it returns: 201 if this one was added,
  // 200 if it was there already.
  const Storage::Added added = storage.addRun(r);
  const auto rank = storage.rankOf(added.run);
  json::object o = runJson(added.run, rank);
  if (rank) {
    o["status"] = "ranked";
  } else {
    o["status"] = "not_ranked";
    // The block and the line come from the verdict, because the record keeps only the tick. A fair
    // run without a rank is one that did not beat the player's own best.
    o["reason"] = !added.run.fair ? "the pointer passes through " + vd.unfairBlock + " between two reports, at tick " +
                                        std::to_string(vd.unfairTick) + " (line " + std::to_string(vd.unfairLine) + ")"
                                  : "slower than the player's best run";
  }
  o["known"] = !added.added;
  return answer(added.added ? http::status::created : http::status::ok, o, v, keep);
}

// Runs on a network thread and reads the whole file into memory before answering, so the site is
// meant to hold files of modest size.
Response Server::Impl::staticFile(const http::request<http::string_body>& req, const std::string& path) {
  const unsigned v = req.version();
  const bool keep = req.keep_alive();
  if (options.site.empty()) return error(http::status::not_found, "not_found", "no page is served here", v, keep);
  std::string rel = path == "/" ? "/index.html" : path;
  // The path is already decoded, so an escaped ".." is seen here too. The test is on the text
  // alone, so a name such as "a..b.js" is refused as well.
  if (rel.find("..") != std::string::npos || rel.find('\0') != std::string::npos || rel.front() != '/')
    return error(http::status::not_found, "not_found", "no such file", v, keep);
  // The leading slash must go: joined with an absolute path, filesystem::path would drop the site
  // folder and keep only the right side.
  const std::filesystem::path file = std::filesystem::path(options.site) / rel.substr(1);
  std::error_code ec;
  // With ec this does not throw: a folder, a missing file or an unreadable path gives the same
  // 404.
  if (!std::filesystem::is_regular_file(file, ec))
    return error(http::status::not_found, "not_found", "no such file", v, keep);
  std::ifstream in(file, std::ios::binary);
  std::stringstream body;
  body << in.rdbuf();
  static const std::unordered_map<std::string, std::string> kTypes = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript"},   {".wasm", "application/wasm"},
      {".css", "text/css"},                  {".png", "image/png"},        {".json", "application/json"},
      {".woff2", "font/woff2"},              {".ttf", "font/ttf"},         {".svg", "image/svg+xml"},
      {".scn", "text/plain; charset=utf-8"}, {".txt", "text/plain; charset=utf-8"}};
  // Only the last extension counts, and in lower case: "a.min.js" is found as ".js", but ".PNG" is
  // sent as plain bytes.
  auto type = kTypes.find(file.extension().string());
  Response res{http::status::ok, v};
  res.set(http::field::content_type, type == kTypes.end() ? "application/octet-stream" : type->second);
  res.body() = body.str();
  if (req.method() == http::verb::head) res.body().clear();
  res.keep_alive(keep);
  res.prepare_payload();
  return res;
}

Server::Server(Storage& storage, ServerOptions options) : impl_(std::make_unique<Impl>(storage, std::move(options))) {}

// The pools' jobs use Impl and the storage, so they are waited for before the members go. A replay
// under way is not cut short, and the runs still queued are finished too. run must have returned
// by now.
Server::~Server() {
  stop();
  impl_->replayPool.join();
  impl_->storagePool.join();
}

// Each step throws if it fails, for example when the address is malformed or the port is taken.
// accept only queues the first wait here; its handler runs once run is called.
unsigned short Server::listen() {
  auto& a = impl_->acceptor;
  const tcp::endpoint ep(net::ip::make_address(impl_->options.address), impl_->options.port);
  a.open(ep.protocol());
  a.set_option(net::socket_base::reuse_address(true));
  a.bind(ep);
  a.listen(net::socket_base::max_listen_connections);
  impl_->accept();
  // Asked of the socket, since with port 0 the system has chosen one.
  return a.local_endpoint().port();
}

void Server::run() {
  std::vector<std::thread> threads;
  // The calling thread is one of the network threads, so the loop starts one fewer: with ioThreads
  // 4 it starts 3.
  for (int i = 1; i < impl_->options.ioThreads; ++i) threads.emplace_back([this] { impl_->ioc.run(); });
  impl_->ioc.run();
  for (std::thread& t : threads) t.join();
}

// May be called from any thread and more than once, as the destructor does. It does not wait for
// open connections: handlers already running finish, and the others are left.
void Server::stop() { impl_->ioc.stop(); }

// Replays every stored run on this build and returns how many no longer hold. It runs them one at
// a time on the calling thread, so a large board takes long.
std::int64_t reverifyAll(Storage& storage, const ServerOptions& options, std::ostream& report) {
  std::int64_t marked = 0;
  for (const std::string& id : storage.runIds()) {
    const auto run = storage.run(id);
    // The run may have gone from the storage since the ids were listed.
    if (!run) continue;
    const auto verdict = replayInWorker(options.executable, options.emptyFolder, run->file, options.worker);
    const Verdict* v = std::get_if<Verdict>(&verdict);
    // Times are compared exactly, so the smallest difference marks the run. A worker that failed
    // gives no verdict, and the run then counts as no longer holding.
    const bool holds = v && v->cleared && v->clearSeconds == run->clearSeconds && v->lengthMs == run->lengthMs &&
                       v->fair == run->fair;
    if (!holds) {
      ++marked;
      std::string now;
      if (!v) now = std::get<WorkerFailure>(verdict).reason;
      else if (!v->cleared) now = v->fault.value_or("does not clear");
      else now = "now " + std::to_string(v->clearSeconds) + " s, " + std::to_string(v->lengthMs) + " ms" + (v->fair ? "" : ", not fair");
      report << id << " " << run->name << ": " << run->clearSeconds << " s, " << run->lengthMs << " ms no longer holds: "
             << now << "\n";
    } else if (run->stale) {
      report << id << " " << run->name << ": gives its time again\n";
    }
    // Called for runs that hold as well, so that a mark from an earlier build is taken back once
    // the time comes out right again.
    storage.markVerified(id, options.build, !holds);
  }
  return marked;
}

}  // namespace sorori::board
