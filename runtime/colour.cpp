/*
 * Formats a colour as fixed-width hexadecimal text.
 */
#include "colour.h"

#include <cstdio>

namespace rt {

std::string formatColour(Colour c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "&H%08X&", static_cast<unsigned>(c & 0xFFFFFFFFu));
  return buf;
}

}  // namespace rt
