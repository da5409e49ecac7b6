# The truck lines window and the automatic refresh dialog.
target_sources(tarvelo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frmRefresh.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmTruckLines.cpp
)
