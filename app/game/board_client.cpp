/*
 * Sends a run to a board over HTTP and fetches one from it. Both ways go through exchange(), which
 * waits for the answer in an event loop of its own and limits its size and time. A submission
 * first settles what can be settled here, the run, the player's name and the key, and then turns
 * the board's JSON answer into one line and an exit status. A fetched run is played by checkRun()
 * before the caller gets it. Failures travel as strings beside the result in a variant.
 */
#include "app/game/board_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "app/best/best_run.h"
#include "script/text.h"

namespace sorori {

namespace {

namespace fs = std::filesystem;

// A board keeps runs of up to 1 MiB by default; a fetched run is cut well beyond that, and
// a board's answer to a submission is a few hundred bytes.
constexpr qint64 kRunCap = 8 << 20;
// Both limits are in bytes: 8 << 20 is 8 MiB, and 64 << 10 is 64 KiB.
constexpr qint64 kAnswerCap = 64 << 10;
// A run read here to be sent: larger ones no board takes.
constexpr std::uintmax_t kSendCap = 64 << 20;
// The board replays a run before it answers (up to 20 s by default, after a queue).
constexpr int kSubmitTimeoutMs = 60'000;
constexpr int kFetchTimeoutMs = 20'000;
// The key: 32 random bytes, as 64 hex digits.
constexpr std::size_t kKeyBytes = 32;

// Holds any HTTP status, 404 and 500 included; what a status means is for the caller to decide.
struct Answer {
  int status = 0;
  QByteArray body;
};

// One HTTP request, waited for: the answer, or why there is none. An application object of
// its own runs the wait when none is made yet (the game's comes later, if at all).
std::variant<Answer, std::string> exchange(QNetworkRequest request, const std::optional<QByteArray>& post, qint64 cap,
                                           int timeoutMs) {
  int argc = 1;
  std::array<char, 12> name{"sorori-maze"};
  std::array<char*, 2> argv{name.data(), nullptr};
  std::optional<QCoreApplication> app;
  // QCoreApplication keeps references to `argc` and `argv`, so they are declared before it and
  // outlive it. An application that is already there is used as it is.
  if (!QCoreApplication::instance()) app.emplace(argc, argv.data());

  QNetworkAccessManager manager;
  // This limit is on a stretch in which no data moves; `deadline` below limits the whole exchange,
  // so an answer that trickles in cannot go on without end.
  request.setTransferTimeout(timeoutMs);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(3);
  std::unique_ptr<QNetworkReply> reply(post ? manager.post(request, *post) : manager.get(request));
  QByteArray body;
  bool tooLarge = false, late = false;
  QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] {
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    // An announced length over the cap ends the exchange before the body is read. Without a usable
    // length `known` stays false, and the count in the next handler decides.
    if (known && length > cap) tooLarge = true, reply->abort();
  });
  QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
    // Asks for at most one byte more than the cap, enough to tell that it is passed. With a cap of
    // 65536 and 65000 bytes held, up to 537 more are read.
    body += reply->read(cap + 1 - body.size());
    if (body.size() > cap) tooLarge = true, reply->abort();
  });
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&] { late = true, reply->abort(); });
  deadline.start(timeoutMs);
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // The reply may have finished already, and then nothing would be left to end the loop.
  if (!reply->isFinished()) loop.exec();
  // Tested before the timeout, because abort() also leaves OperationCanceledError behind and an
  // answer too large would be told as a late one.
  if (tooLarge) return "the answer is over " + std::to_string(cap >> 10) + " KiB";
  if (late || reply->error() == QNetworkReply::OperationCanceledError)
    return "no answer within " + std::to_string(timeoutMs / 1000) + " s";
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means that no HTTP answer came at all, as when the host is not found or refuses the
  // connection.
  if (!status.isValid()) return reply->errorString().toStdString();
  body += reply->read(cap + 1 - body.size());
  if (body.size() > cap) return "the answer is over " + std::to_string(cap >> 10) + " KiB";
  return Answer{status.toInt(), body};
}

std::string shownText(const QString& s) { return scenario::shown(s.toStdString(), 300); }

// Reads `path` whole, up to kSendCap; or why it cannot be.
struct RunBytes {
  // A type of its own, so that the text and the reason for a failure stay apart: two plain strings
  // in one variant could not be told apart by type.
  std::string text;
};
std::variant<RunBytes, std::string> readRun(const fs::path& path) {
  std::error_code ec;
  // The size is asked for before the file is opened, so one over the limit is not loaded just to
  // be refused.
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return scenario::shownName(path.string()) + ": " + ec.message();
  if (size > kSendCap) return scenario::shownName(path.string()) + ": over " + std::to_string(kSendCap >> 20) + " MiB";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  if (!in && !in.eof()) return scenario::shownName(path.string()) + ": cannot be read";
  return RunBytes{s.str()};
}

// The player's name on the board: --player, or the login name.
std::optional<std::string> playerName(const CommandLine& cl) {
  if (cl.has("player")) return cl.values.at("player");
  // The first that is set and not empty counts: an empty LOGNAME gives way to USER.
  for (const char* variable : {"LOGNAME", "USER"}) {
    if (const char* v = std::getenv(variable); v && *v) return std::string(v);
  }
  return std::nullopt;
}

// The one line of a taken run.
std::string takenLine(const QJsonObject& run) {
  // Fields that are absent read as an empty string, 0 or false, so a sparse answer still makes a
  // line. Rank 3, time 9 and length_ms 9120 give "ranked 3 on the board at 9 s (9120 ms from the S
  // mark), run ..." with the id at the end.
  const QString id = run.value("id").toString();
  const int seconds = run.value("time").toInt();
  const qint64 length = run.value("length_ms").toInteger();
  const QString board = run.value("board").toString() == "tool" ? "the tool-assisted board" : "the board";
  const std::string again = run.value("known").toBool() ? " (sent before)" : "";
  const std::string time = std::to_string(seconds) + " s (" + std::to_string(length) + " ms from the S mark)";
  if (run.value("status").toString() == "ranked") {
    return "ranked " + std::to_string(run.value("rank").toInt()) + " on " + board.toStdString() + " at " + time +
           ", run " + id.toStdString() + again;
  }
  const QString why = run.value("reason").toString();
  return "taken, not ranked: " + (why.isEmpty() ? std::string("it is not the player's best fair run") : shownText(why)) +
         "; " + time + ", run " + id.toStdString() + again;
}

}  // namespace

fs::path boardKeyPath() {
  // The key lives in the folder of the best run. An empty path is passed on as empty, for the
  // caller to test.
  const fs::path best = bestRunPath();
  return best.empty() ? fs::path() : best.parent_path() / "board.key";
}

// Gives the key kept at `path`, making one first if nothing is there. A file that holds no proper
// key is an error and is never written over.
std::variant<BoardKey, std::string> boardKey(const fs::path& path) {
  const std::string shown = scenario::shownName(path.string());
  const auto kept = [&]() -> std::variant<BoardKey, std::string> {
    std::ifstream in(path, std::ios::binary);
    std::string key;
    // Reads up to a zero byte or the end of the file, then drops the line ends, so a key saved by
    // a text editor is accepted too.
    std::getline(in, key, '\0');
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    // Blanks, control characters and bytes from 0x7f up are refused, so the key fits on one line
    // of an HTTP header.
    const bool printable = std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 0x7f; });
    if (key.size() < 16 || key.size() > 128 || !printable)
      return "the board key " + shown + " is no key (16 to 128 printable characters): it is left as it is";
    return BoardKey{key};
  };
  std::error_code ec;
  if (fs::exists(path, ec)) return kept();
  fs::create_directories(path.parent_path(), ec);
  if (ec) return "cannot make " + scenario::shownName(path.parent_path().string()) + ": " + ec.message();

  // Written beside under a name of its own, readable by its owner alone, and linked into
  // place: two games making a key at once keep the one that got there first.
  std::random_device random;
  std::string key;
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < kKeyBytes; ++i) {
    // Takes the low 8 bits of each draw and writes them as two digits: 0xa7 gives 'a' (10) and
    // then '7'.
    const unsigned byte = random() & 0xff;
    key += kHex[byte >> 4];
    key += kHex[byte & 15];
  }
  const fs::path beside = path.string() + ".new-" + std::to_string(::getpid());
  // O_EXCL makes the open fail if the name is taken, so the mode 0600 is that of a file made here.
  const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot write " + scenario::shownName(beside.string()) + ": " + std::strerror(errno);
  const std::string line = key + "\n";
  // A short write counts as a failure. The fsync comes before the link, so the key's bytes are on
  // disk before its final name appears.
  const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  // Saved at once, as close() and unlink() may change errno.
  const int wrote = errno;
  ::close(fd);
  if (!written) {
    ::unlink(beside.c_str());
    return "cannot write " + scenario::shownName(beside.string()) + ": " + std::strerror(wrote);
  }
  // link() fails with EEXIST where rename() would replace the file, so a key made by another game
  // in the meantime survives.
  const int linked = ::link(beside.c_str(), path.c_str());
  const int why = errno;
  ::unlink(beside.c_str());
  if (linked != 0 && why != EEXIST) return "cannot write " + shown + ": " + std::strerror(why);
  // Reads the file again and does not return `key`: when another game was first, its key is the
  // one in place, and both must use the same.
  return kept();
}

// Needs --submit to have been given, since its address is taken with at(). Returns 0 for a run the
// board took, 1 when the board cannot be reached or does not take it, 2 when something is missing
// or wrong on this side, and 3 when standard output cannot be flushed.
int submitToBoard(const CommandLine& cl) {
  const auto say = [](const std::string& line, int status) {
    std::fprintf(status == 0 ? stdout : stderr, "%s%s\n", status == 0 ? "" : "sorori-maze: ", line.c_str());
    return std::fflush(stdout) == 0 ? status : 3;
  };
  // The run: the file named, or the best run kept (checked before it is sent).
  fs::path file;
  // A file that is named goes out as it is, with no check here; only the kept best run is played
  // first.
  if (cl.more.contains("submit")) {
    file = cl.more.at("submit");
  } else {
    file = bestRunPath();
    if (file.empty()) return say("no place to keep a best run: neither XDG_DATA_HOME nor HOME is set", 2);
    const BestRunFile best = readBestRun(file);
    if (std::holds_alternative<NoBestRun>(best)) return say("no best run kept yet: nothing to send", 2);
    if (const auto* bad = std::get_if<UnusableBestRun>(&best))
      return say("the kept best run " + scenario::shownName(file.string()) + " " + bad->why, 2);
  }
  auto run = readRun(file);
  if (const auto* why = std::get_if<std::string>(&run)) return say(*why, 2);
  const std::optional<std::string> name = playerName(cl);
  if (!name) return say("no name for the board: give one with --player NAME", 2);
  const fs::path keyPath = boardKeyPath();
  if (keyPath.empty()) return say("no place to keep the board key: neither XDG_DATA_HOME nor HOME is set", 2);
  auto key = boardKey(keyPath);
  if (const auto* why = std::get_if<std::string>(&key)) return say(*why, 2);

  const std::string& address = cl.values.at("submit");
  QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty())
    return say("option '--submit': " + scenario::shownName(address) + " is no address of a board", 2);
  // Trailing slashes go, so that none is doubled: "/maze/" becomes "/maze/api/runs", and a bare
  // "/" becomes "/api/runs".
  QString path = url.path();
  while (path.endsWith('/')) path.chop(1);
  url.setPath(path + "/api/runs");
  // The name is percent-encoded, so one like "a&b" travels as "a%26b" and does not start a second
  // parameter. Any query in the given address is replaced.
  url.setQuery("name=" + QString::fromLatin1(QByteArray::fromStdString(*name).toPercentEncoding()),
               QUrl::StrictMode);
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain; charset=utf-8");
  request.setRawHeader("Board-Key", QByteArray::fromStdString(std::get<BoardKey>(key).secret));
  auto answered = exchange(request, QByteArray::fromStdString(std::get<RunBytes>(run).text), kAnswerCap, kSubmitTimeoutMs);
  if (const auto* why = std::get_if<std::string>(&answered))
    return say("cannot reach the board at " + scenario::shownName(address) + ": " + *why, 1);
  const Answer& a = std::get<Answer>(answered);
  // A body that is not JSON gives an empty object, so the tests below fail quietly: an HTML page
  // sent with 502 ends as "the board answered 502".
  const QJsonObject o = QJsonDocument::fromJson(a.body).object();
  // The id is required as well as the status: a 200 from a server that is no board falls through
  // to the last line and returns 1.
  if ((a.status == 200 || a.status == 201) && o.value("id").isString()) return say(takenLine(o), 0);
  if (a.status == 422) return say("the board refused the run: " + shownText(o.value("reason").toString()), 1);
  std::string line = "the board answered " + std::to_string(a.status);
  if (o.value("message").isString()) line += ": " + shownText(o.value("message").toString());
  // Only a JSON number counts: 30 adds "; try again in 30 s", while the string "30" adds nothing.
  if (o.value("retry_after").isDouble()) line += "; try again in " + std::to_string(o.value("retry_after").toInt()) + " s";
  return say(line, 1);
}

std::variant<CheckedRun, std::string> fetchBoardRun(const std::string& address) {
  const std::string shown = scenario::shownName(address);
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return shown + " is no address of a run";
  auto answered = exchange(QNetworkRequest(url), std::nullopt, kRunCap, kFetchTimeoutMs);
  if (const auto* why = std::get_if<std::string>(&answered)) return "cannot fetch " + shown + ": " + *why;
  const Answer& a = std::get<Answer>(answered);
  // Only 200 will do here, as the body of any other answer is not taken for a run.
  if (a.status != 200) return "cannot fetch " + shown + ": the board answered " + std::to_string(a.status);
  // The view points into `answered`, which lives until the function returns. The address stands as
  // the run's name in messages, and the ghost's track is asked for in the same pass.
  auto checked = checkRun(std::string_view(a.body.constData(), static_cast<std::size_t>(a.body.size())), address,
                          {.ghost = true});
  if (const auto* f = std::get_if<scenario::Fault>(&checked)) return shown + ": " + f->describe();
  return std::get<CheckedRun>(std::move(checked));
}

}  // namespace sorori
