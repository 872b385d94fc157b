#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <variant>
#include <vector>

#include "script/scenario.h"

namespace sorori::scenario {

// Reads a script line by line from a stream and parses each line as it comes, so that a
// script of any length is carried out in little memory. A stream whose buffer throws
// std::system_error on a failed read (as the driver's file input does) gives a fault
// naming the reason; any other stream simply ends.
class Reader {
 public:
  // `source` names the script in messages ("standard input", a quoted path).
  Reader(std::istream& in, std::string source);

  // The next command; a fault (after which the script is over); or std::monostate at the
  // end of the script.
  std::variant<std::monostate, Command, Fault> next();

  // How many lines have been read so far.
  std::int64_t lines() const { return line_; }

  // The comment lines that open the script, before its first command: where a file says
  // what it is. At most kOpeningLines of them, each of at most kOpeningBytes.
  struct Comment {
    std::int64_t line;
    std::string text;
  };
  static constexpr std::size_t kOpeningLines = 8;
  static constexpr std::size_t kOpeningBytes = 1024;
  const std::vector<Comment>& opening() const { return opening_; }

 private:
  enum class Read { Line, End, TooLong };
  // Reads the next line that is not empty into text_, counting every line on the way.
  Read readLine();

  std::istream& in_;
  std::string source_;
  std::string text_;
  std::int64_t line_ = 0;
  bool over_ = false;
  bool commanded_ = false;  // a command has been read
  std::vector<Comment> opening_;
};

// A whole script as data: its commands in order, or its first fault.
std::variant<std::vector<Command>, Fault> readScript(std::istream& in, std::string source);

}  // namespace sorori::scenario
