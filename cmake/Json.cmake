# nlohmann's JSON library (Debian's nlohmann-json3-dev, headers only) as the target sorori_json.
add_library(sorori_json INTERFACE)
if(EMSCRIPTEN)
  # Emscripten compiles against its own C library; /usr/include on the search path would
  # put the machine's C headers in front of it. The build gets a folder of its own that
  # holds only the library's headers.
  find_path(SORORI_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT SORORI_NLOHMANN_JSON_DIR)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/ensure-packages web)")
  endif()
  set(_json_include ${PROJECT_BINARY_DIR}/nlohmann-json-include)
  file(MAKE_DIRECTORY ${_json_include})
  file(CREATE_LINK ${SORORI_NLOHMANN_JSON_DIR}/nlohmann ${_json_include}/nlohmann SYMBOLIC)
  target_include_directories(sorori_json SYSTEM INTERFACE ${_json_include})
else()
  find_package(nlohmann_json 3.11 REQUIRED CONFIG)
  target_link_libraries(sorori_json INTERFACE nlohmann_json::nlohmann_json)
endif()
