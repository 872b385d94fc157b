// sorori-script: runs a scenario against the game, headless, on a virtual clock.
#include <fstream>
#include <iostream>

#include "tools/script_driver.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: sorori-script [SCRIPT]   (reads standard input without SCRIPT)\n";
    return 2;
  }
  if (argc == 2) {
    std::ifstream file(argv[1]);
    if (!file) {
      std::cerr << "sorori-script: cannot open " << argv[1] << '\n';
      return 2;
    }
    return sorori::runScript(file, std::cout, std::cerr);
  }
  return sorori::runScript(std::cin, std::cout, std::cerr);
}
