# Natively the tests link Debian's GoogleTest; the windows target builds the same sources
# with the cross compiler.
if(WIN32)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Paths of the build machine as a windows program under Wine sees them: Wine maps / to Z:.
if(WIN32)
  set(XSDMILL_HOST_PATH_PREFIX "Z:")
else()
  set(XSDMILL_HOST_PATH_PREFIX "")
endif()

# One test program. Under Wine every program is a single CTest test, since starting a Wine
# process costs about half a second; natively every case is a test of its own.
function(xsdmill_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE XSDMILL_TEST_DATA="${XSDMILL_HOST_PATH_PREFIX}${PROJECT_SOURCE_DIR}/tests/data")
  xsdmill_warnings(${name})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
  else()
    set(environment)
    if(XSDMILL_SANITIZE)
      set(environment PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan.supp")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${environment})
  endif()
endfunction()
