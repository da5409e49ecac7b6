# The list and database helpers that the search, report and label windows share.
target_sources(tarvelo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/basDAOUtilityFunctions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/basUtilityFunctions.cpp
)
