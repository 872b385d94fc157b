/*
 * Pulls a script from the stream line by line and hands out its parsed commands. readLine() fills
 * text_ and counts in line_, next() parses the result, and readScript() calls next() until the end
 * or a fault. Either outcome sets over_ for good, so later calls to next() report only the end.
 */
#include "script/reader.h"

#include <streambuf>
#include <system_error>

#include "script/text.h"

namespace sorori::scenario {

Reader::Reader(std::istream& in, std::string source) : in_(in), source_(std::move(source)) {}

Reader::Read Reader::readLine() {
  std::streambuf* buf = in_.rdbuf();
  text_.clear();
  if (!buf) return Read::End;
  using Traits = std::streambuf::traits_type;
  // Bytes are taken straight from the buffer: the stream's own read functions would catch its
  // exception and set badbit, and next() would lose the system's reason.
  int c = buf->sbumpc();
  // Empty lines are only counted.
  for (; c == '\n'; c = buf->sbumpc()) ++line_;
  if (c == Traits::eof()) return Read::End;
  ++line_;
  for (; c != Traits::eof() && c != '\n'; c = buf->sbumpc()) {
    // Checked before appending, so a line of exactly the limit passes. The rest of a longer one
    // stays unread, so next() must stop there.
    if (text_.size() == kMaxLineBytes) return Read::TooLong;
    text_ += Traits::to_char_type(c);
  }
  return Read::Line;
}

std::variant<std::monostate, Command, Fault> Reader::next() {
  while (!over_) {
    Read got = Read::End;
    try {
      got = readLine();
    } catch (const std::system_error& e) {
      over_ = true;
      return Fault{0, "cannot read " + source_ + ": " + e.code().message()};
    }
    if (got == Read::End) break;
    if (got == Read::TooLong) {
      over_ = true;
      return Fault{line_, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes"};
    }
    auto parsed = parseLine(text_, line_);
    if (auto* c = std::get_if<Command>(&parsed)) {
      commanded_ = true;
      return *c;
    }
    if (!commanded_ && std::holds_alternative<Blank>(parsed) && opening_.size() < kOpeningLines &&
        text_.size() <= kOpeningBytes && trim(text_).starts_with('#')) {
      opening_.push_back({line_, text_});
    }
    if (auto* f = std::get_if<Fault>(&parsed)) {
      over_ = true;
      return std::move(*f);
    }
  }
  over_ = true;
  return std::monostate{};
}

std::variant<std::vector<Command>, Fault> readScript(std::istream& in, std::string source) {
  Reader reader(in, std::move(source));
  std::vector<Command> commands;
  for (;;) {
    auto next = reader.next();
    if (auto* c = std::get_if<Command>(&next)) {
      commands.push_back(*c);
    } else if (auto* f = std::get_if<Fault>(&next)) {
      // Commands gathered before the fault are dropped.
      return std::move(*f);
    } else {
      return commands;
    }
  }
}

}  // namespace sorori::scenario
