# The grid's editing rules and the commands on shipment rows.
target_sources(tarvelo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GridRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PartialShipment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShipmentChanges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShipmentCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WriteConflict.cpp
)
