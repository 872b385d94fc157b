# AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer over the whole build,
# every finding fatal (-fno-sanitize-recover): a test that touches freed memory, leaks,
# overflows a signed integer or shifts too far fails. The tests run with the options of
# tests/sanitize/ (see scripts/test and the "asan" preset of CMakePresets.json).
option(SORORI_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(SORORI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # GCC's "may be used uninitialized" guesses go wrong on the instrumented code (a
  # std::optional of an object with a base's vtable pointer, reset and emplaced again); the
  # plain build, the same code uninstrumented, keeps the warning as an error.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
