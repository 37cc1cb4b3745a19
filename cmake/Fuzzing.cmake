# Fuzz targets. With XSDMILL_FUZZ (the fuzz preset: clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) every target is a libFuzzer program and all code is built with
# coverage for it. Without it, each target is built over a small main that runs it once on every
# file of its corpus, tests/fuzz/<name>/, as a test of the normal run.
option(XSDMILL_FUZZ "Build the fuzz targets with libFuzzer (clang only)" OFF)

if(XSDMILL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "XSDMILL_FUZZ needs clang (the fuzz preset chooses clang-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# xsdmill_fuzz_target(name SOURCES ... LIBS ...)
function(xsdmill_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  xsdmill_warnings(${target})
  if(XSDMILL_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/ReplayMain.cpp)
    add_test(NAME fuzz.${name}.corpus COMMAND ${target} ${PROJECT_SOURCE_DIR}/tests/fuzz/${name})
    if(XSDMILL_SANITIZE)
      set_tests_properties(fuzz.${name}.corpus PROPERTIES
        ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
    endif()
  endif()
endfunction()
