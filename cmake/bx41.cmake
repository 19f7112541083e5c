# bx41_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable per folder, registered with CTest. Tests run with
# BX41_BIN naming the build's program folder, where programs and test helpers
# lie. (The discovered tests' ENVIRONMENT can hold one variable only: a list
# is flattened into separate properties.)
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
  # The source and program folders are also built in, for tests run by hand.
  target_compile_definitions(${T_NAME} PRIVATE
    BX41_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BX41_BIN_DIR="${BX41_BIN_DIR}")
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "BX41_BIN=${BX41_BIN_DIR}"
               TIMEOUT 300)
endfunction()
