target_sources(tarvelo_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CommandStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompanyNameLookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FieldHelpDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SharedOptionsSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TarveloApplication.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShipmentsWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UntrappedErrors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowAccessors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmLoginForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmMain.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmMainCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmMainLoad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmMainMenus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frmMainWiring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MaintWindows.cpp
)
