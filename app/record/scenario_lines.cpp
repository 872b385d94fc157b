#include "app/record/scenario_lines.h"

#include <ctime>

#include "script/scenario.h"

namespace sorori {

namespace {

// Text put into a comment line: anything that could end the line, and so start a command
// of its own, is written as a blank.
std::string oneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return out;
}

}  // namespace

std::string ScenarioLines::header(std::string_view version, std::string_view date, std::string_view startScreen) {
  return "# ソロリメイズ recording: sorori-maze " + oneLine(version) + ", " + oneLine(date) + "\n" +
         "# starts on the screen " + oneLine(startScreen) +
         "; every input with its time, for sorori-script or sorori-maze --replay\n";
}

std::string ScenarioLines::lines(const rt::Input& input) {
  std::string out;
  if (input.t > last_) {
    // A long idle takes several waits: one may span at most the language's limit.
    out += scenario::waitLines(input.t - last_);
    last_ = input.t;
  }
  switch (input.kind) {
    case rt::Input::Kind::Move:
      out += "move " + std::to_string(input.x) + " " + std::to_string(input.y) + "\n";
      break;
    case rt::Input::Kind::Leave:
      out += "move -1 -1\n";
      break;
    case rt::Input::Kind::Press:
      out += "press\n";
      break;
    case rt::Input::Kind::Release:
      out += "release\n";
      break;
    case rt::Input::Kind::Resize:
      out += "resize " + std::to_string(input.x) + " " + std::to_string(input.y) + "\n";
      break;
    case rt::Input::Kind::Close:
      out += "close\n";
      break;
  }
  return out;
}

std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace sorori
