// A small program with what the protections guard: a local buffer written through a
// pointer the compiler cannot see through, and formatted output.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s:%d", argc > 0 ? argv[0] : "", argc);
  std::fprintf(stdout, "%s %zu\n", buffer, std::strlen(buffer));
  return 0;
}
