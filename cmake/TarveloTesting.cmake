# tarvelo_add_test(NAME SOURCES ... LIBS ...)
# One GoogleTest program linked against the project's libraries. Every test runs with its
# own temporary configuration, data and cache folders (see tests/support/TestMain.cpp)
# and on Qt's offscreen platform.
find_package(GTest)
include(GoogleTest)

function(tarvelo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tarvelo_test_main ${ARG_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
