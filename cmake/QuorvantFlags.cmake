# Compiler settings of every target of the project.
# Reproducibility: no fused multiply-add contraction, never fast-math.
add_compile_options(-ffp-contract=off -fno-fast-math)
add_compile_options(-Wall -Wextra -Wshadow -Wpedantic)
if(QUORVANT_WERROR)
  add_compile_options(-Werror)
endif()
if(QUORVANT_SANITIZE OR QUORVANT_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers' instrumentation misleads gcc's flow analysis into
  # "may be used uninitialized" inside the standard library (std::regex);
  # the release build keeps that warning, and the sanitizers catch the real thing.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(QUORVANT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUORVANT_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
  endif()
  # Coverage instrumentation everywhere; the engine itself is linked into the
  # fuzz targets only (tests/fuzz).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
