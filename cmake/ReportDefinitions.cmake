# tarvelo_install_report_definitions(TARGET)
# Copies the report definitions of resources/ next to the target's program file: a program
# finds them in its own folder.
file(GLOB TARVELO_REPORT_DEFINITIONS ${PROJECT_SOURCE_DIR}/resources/*.rpt)

function(tarvelo_install_report_definitions target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARVELO_REPORT_DEFINITIONS} $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
