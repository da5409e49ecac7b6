target_sources(tarvelo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DataOpening.cpp
  ${CMAKE_CURRENT_LIST_DIR}/JobNumberCompletion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LookupLists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramEnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShipmentViewLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShipmentsGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShipmentsSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmShipments.cpp
)
