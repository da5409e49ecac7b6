# tarvelo_add_test(NAME SOURCES ... LIBS ... [ZONES zone ...])
# One GoogleTest program linked against the project's libraries. Every test runs with its
# own temporary configuration, data and cache folders (see tests/support/TestMain.cpp)
# and on Qt's offscreen platform. With ZONES, every test runs once in each of these time
# zones (TZ), its name ending in the zone. With FIXTURES, every test needs those CTest
# fixtures set up first (PrintQueues: the print server and its PDF queues; PgCluster: a
# throwaway database server, see tests/support/pg/TestServer.h).
find_package(GTest)
include(GoogleTest)

function(tarvelo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ZONES;FIXTURES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tarvelo_test_main ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_ZONES)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED "${ARG_FIXTURES}"
      DISCOVERY_TIMEOUT 60)
  endif()
  foreach(zone IN LISTS ARG_ZONES)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_SUFFIX "@${zone}"
      PROPERTIES ENVIRONMENT "TZ=${zone}" # one variable: a list here would be cut into properties
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

# The print server with its PDF queues, for the tests that print on real queues.
add_test(NAME print_queues COMMAND ${PROJECT_SOURCE_DIR}/scripts/print-queues)
set_tests_properties(print_queues PROPERTIES FIXTURES_SETUP PrintQueues)

# A throwaway PostgreSQL cluster in the build tree for the tests that need a database server,
# started before the first of them and removed after the last.
set(TARVELO_TEST_PG_DIR ${CMAKE_BINARY_DIR}/pg-cluster)
add_test(NAME pg_cluster_start
  COMMAND sh -c "'${PROJECT_SOURCE_DIR}/scripts/pg-cluster' stop '${TARVELO_TEST_PG_DIR}' && '${PROJECT_SOURCE_DIR}/scripts/pg-cluster' start '${TARVELO_TEST_PG_DIR}'")
set_tests_properties(pg_cluster_start PROPERTIES FIXTURES_SETUP PgCluster)
add_test(NAME pg_cluster_stop COMMAND ${PROJECT_SOURCE_DIR}/scripts/pg-cluster stop ${TARVELO_TEST_PG_DIR})
set_tests_properties(pg_cluster_stop PROPERTIES FIXTURES_CLEANUP PgCluster)
