# The CLI11 command-line parser (Debian's libcli11-dev, headers only) as the target
# sorori_cli11: every tool reads its command line with it.
add_library(sorori_cli11 INTERFACE)
if(EMSCRIPTEN)
  # As for the JSON library: a folder of the build's own that holds only CLI11's headers,
  # so that /usr/include stays off the search path of Emscripten's C library.
  find_path(SORORI_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT SORORI_CLI11_DIR)
    message(FATAL_ERROR "CLI/CLI.hpp not found: install libcli11-dev (scripts/ensure-packages web)")
  endif()
  set(_cli11_include ${PROJECT_BINARY_DIR}/cli11-include)
  file(MAKE_DIRECTORY ${_cli11_include})
  file(CREATE_LINK ${SORORI_CLI11_DIR}/CLI ${_cli11_include}/CLI SYMBOLIC)
  target_include_directories(sorori_cli11 SYSTEM INTERFACE ${_cli11_include})
else()
  find_package(CLI11 2.1 REQUIRED CONFIG)
  target_link_libraries(sorori_cli11 INTERFACE CLI11::CLI11)
endif()
