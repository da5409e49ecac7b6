# cmake -DCHECK=<CheckLayering.cmake> -DSOURCE_DIR=<tree> -P ExpectCrossings.cmake
# The check must fail on the tree and name exactly the three crossings planted in it.
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with crossing includes:\n${output}")
endif()
set(expected
  "src/shipments/UsesFrame.cpp: app/frmMain.h"
  "src/maint/UsesShipments.h: shipments/frmShipments.h"
  "src/data/UsesSearch.cpp: search/basUtilityFunctions.h")
foreach(line IN LISTS expected)
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "Not named: ${line}\n${output}")
  endif()
endforeach()
string(REGEX MATCHALL "src/[a-z]+/[A-Za-z]+\\.(h|cpp): " named "${output}")
list(LENGTH named count)
if(NOT count EQUAL 3)
  message(FATAL_ERROR "Expected three crossings, got ${count}:\n${output}")
endif()
