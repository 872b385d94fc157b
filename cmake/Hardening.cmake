# Hardened executables: a stack protector in every function with a local array or a
# taken address, fortified C library calls (checked against the object sizes the compiler
# knows; this needs optimisation, so not in Debug), relocations read-only and bound at
# start (full RELRO), and position-independent executables. Not for the web build, which
# is WebAssembly, not ELF.
option(SORORI_HARDEN "Build hardened executables (stack protector, FORTIFY, full RELRO, PIE)" ON)

if(SORORI_HARDEN AND NOT EMSCRIPTEN)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  # AddressSanitizer checks those calls itself and does not go with the fortified ones.
  if(NOT SORORI_SANITIZE)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
  add_link_options(-Wl,-z,relro,-z,now)
endif()

# Every executable target under `dir` and its subfolders, into `out`.
function(sorori_executables dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(fixture ${t} SORORI_FIXTURE)
    if(type STREQUAL "EXECUTABLE" AND NOT fixture)
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    sorori_executables(${d} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The test that reads every built executable back (readelf) and fails where a protection
# is missing. Called once every folder has added its targets.
function(sorori_hardening_test)
  if(NOT SORORI_HARDEN OR EMSCRIPTEN OR NOT SORORI_BUILD_TESTS)
    return()
  endif()
  sorori_executables(${PROJECT_SOURCE_DIR} executables)
  set(lines)
  foreach(t IN LISTS executables)
    string(APPEND lines "$<TARGET_FILE:${t}>\n")
  endforeach()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/executables.txt CONTENT "${lines}")
  set(fortify 1)
  if(SORORI_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(fortify 0)
  endif()
  add_test(NAME hardening.executables
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/hardening/check_hardening.sh
            ${fortify} ${PROJECT_BINARY_DIR}/executables.txt)
  set_tests_properties(hardening.executables PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
