/*
 * Splits scenario lines into words and turns arbitrary bytes into text for a terminal. The
 * splitting copies no characters: trim and words return views into the caller's buffer, which must
 * outlive them. For display, shown walks its input one UTF-8 sequence at a time, with utf8Sequence
 * deciding how many bytes belong together and hexByte spelling out those not to be printed raw.
 */
#include "script/text.h"

#include <algorithm>
#include <cstdint>

namespace sorori::scenario {

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(kBlanks);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  for (std::size_t b = s.find_first_not_of(kBlanks); b != std::string_view::npos;
       b = s.find_first_not_of(kBlanks, b)) {
    // The last word has no blank after it, so npos is clamped to the end of `s`.
    const std::size_t e = std::min(s.find_first_of(kBlanks, b), s.size());
    out.push_back(s.substr(b, e - b));
    b = e;
  }
  return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` and its code point,
// or 0 when it is not one (a stray continuation byte, an overlong form, a surrogate, a
// sequence cut short).
std::size_t utf8Sequence(std::string_view s, std::uint32_t& cp) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t b0 = byte(0);
  std::size_t n = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    // C0 and C1 could only begin overlong forms, so two-byte sequences need no overlong check
    // below.
    n = 2;
    cp = b0 & 0x1Fu;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0Fu;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E3 81 82 gives 0x3, 0xC1, then 0x3042.
    cp = (cp << 6) | (byte(i) & 0x3Fu);
  }
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
  if (overlong || surrogate || cp > 0x10FFFF) return 0;
  return n;
}

void hexByte(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

std::string shown(std::string_view s, std::size_t max) {
  std::string out = "\"";
  std::size_t chars = 0, i = 0;
  while (i < s.size() && chars < max) {
    std::uint32_t cp = 0;
    const std::size_t n = utf8Sequence(s.substr(i), cp);
    ++chars;
    // Only one byte is consumed, so a valid sequence right after a bad byte is still recognised.
    if (n == 0) {
      hexByte(out, static_cast<unsigned char>(s[i]));
      ++i;
      continue;
    }
    const std::string_view seq = s.substr(i, n);
    i += n;
    switch (cp) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      default: break;
    }
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    if (control || cp == 0xFEFF) {
      // Escaped per byte, yet counted once against `max`: U+0085 becomes \xc2\x85.
      for (char c : seq) hexByte(out, static_cast<unsigned char>(c));
    } else {
      out += seq;
    }
  }
  if (i < s.size()) out += "…";
  out += '"';
  return out;
}

}  // namespace sorori::scenario
