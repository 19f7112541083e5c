include(${CMAKE_CURRENT_LIST_DIR}/long_tests.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/test_needs.cmake)

# bx41_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable per folder, registered with CTest. Tests run with
# BX41_BIN naming the build's program folder, where programs and test helpers
# lie. (The discovered tests' ENVIRONMENT can hold one variable only: a list
# is flattened into separate properties.)
# The precompiled headers every test program reuses, compiled with the
# flags and definitions the test programs have: -fPIC for all of them, as
# Qt asks of the programs that link it, so one header file serves each.
if(BUILD_TESTING)
  file(WRITE ${CMAKE_BINARY_DIR}/bx41_test_headers.cpp "")
  add_library(bx41_test_headers STATIC ${CMAKE_BINARY_DIR}/bx41_test_headers.cpp)
  target_compile_options(bx41_test_headers PRIVATE -fPIC)
  target_link_libraries(bx41_test_headers PRIVATE GTest::gtest GTest::gmock)
  target_compile_definitions(bx41_test_headers PRIVATE
    BX41_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BX41_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  target_precompile_headers(bx41_test_headers PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <filesystem> <functional> <string> <vector>)
endif()

function(bx41_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  # A build without tests keeps the name, so the folders' add_dependencies
  # on their test targets hold.
  if(NOT BUILD_TESTING)
    add_custom_target(${T_NAME})
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Every test file parses the same test and library headers: compiled once
  # for all the test programs (bx41_test_headers), they halve the compile
  # time of a test file on a small CI machine.
  target_compile_options(${T_NAME} PRIVATE -fPIC)
  target_precompile_headers(${T_NAME} REUSE_FROM bx41_test_headers)
  # The source and program folders are also built in, for tests run by hand.
  target_compile_definitions(${T_NAME} PRIVATE
    BX41_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BX41_BIN_DIR="${BX41_BIN_DIR}")
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "BX41_BIN=${BX41_BIN_DIR}"
               TIMEOUT 300)
  # The long tests' costs (cmake/long_tests.cmake), set once the discovered
  # tests are known: this file is read after the discovery's own.
  set(costs "")
  foreach(entry IN LISTS BX41_TEST_COSTS)
    if(entry MATCHES "^${T_NAME}\\.(.+)=([0-9]+)$")
      string(APPEND costs "set_tests_properties([==[${T_NAME}.${CMAKE_MATCH_1}]==] PROPERTIES COST ${CMAKE_MATCH_2})\n")
    endif()
  endforeach()
  # What tests need of the machine (cmake/test_needs.cmake), by a pattern
  # over the names the discovery listed (${T_NAME}_TESTS).
  foreach(entry IN LISTS BX41_TEST_NEEDS)
    if(entry MATCHES "^${T_NAME}\\.([^ ]+) (.+)$")
      string(APPEND costs "foreach(test IN LISTS ${T_NAME}_TESTS)\n"
                          "  if(test MATCHES [==[^${T_NAME}[.]${CMAKE_MATCH_1}]==])\n"
                          "    set_tests_properties(\"\${test}\" PROPERTIES ${CMAKE_MATCH_2})\n"
                          "  endif()\n"
                          "endforeach()\n")
    endif()
  endforeach()
  if(costs)
    file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_costs.cmake "${costs}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_costs.cmake)
  endif()
endfunction()
