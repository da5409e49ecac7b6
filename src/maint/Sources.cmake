target_sources(tarvelo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frmCalendarForm.cpp
)
