#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorori::scenario {

// The blanks between the words of a scenario line: space, tab, and the other ASCII
// white-space bytes (line feed, vertical tab, form feed, carriage return).
inline constexpr std::string_view kBlanks = " \t\n\v\f\r";

// `s` without its leading and trailing blanks.
std::string_view trim(std::string_view s);

// The blank-separated words of `s`, in order.
std::vector<std::string_view> words(std::string_view s);

// `s` as it may be shown on a terminal, in double quotes: at most `max` characters of it
// (then an ellipsis), every control byte, C1 control, byte-order mark and byte that is not
// UTF-8 written as \xNN, tab, line feed and carriage return as \t \n \r, and the quote and
// the backslash escaped. Japanese and other printable UTF-8 text stays as it is. Every
// one-line message of the game and its tools shows what it quotes (a word of a scenario
// line, an argument, a file name) through it, so nothing it names can steer the terminal.
std::string shown(std::string_view s, std::size_t max = 60);

// How many characters of a file name a message shows.
inline constexpr std::size_t kShownNameChars = 200;

// A file name as a message shows it: shown(), cut to kShownNameChars characters.
inline std::string shownName(std::string_view name) { return shown(name, kShownNameChars); }

}  // namespace sorori::scenario
