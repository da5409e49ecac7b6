# cmake -DSOURCE_DIR=<folder holding src/> -P CheckLayering.cmake
# Fails, naming each offending line, when a window folder includes the frame (app/) or
# another window folder, or when a folder below the windows includes any of them.
cmake_minimum_required(VERSION 3.25)

set(windows shipments maint search reports labels)
set(above app ${windows})
set(below platform data settings session)

set(faults "")
function(check_folder folder forbidden)
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" included "${line}")
      string(REGEX REPLACE "/.*$" "" top "${included}")
      if(top IN_LIST forbidden AND NOT included STREQUAL top)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        list(APPEND faults "${shown}: ${included}")
      endif()
    endforeach()
  endforeach()
  set(faults "${faults}" PARENT_SCOPE)
endfunction()

foreach(window IN LISTS windows)
  set(forbidden ${above})
  list(REMOVE_ITEM forbidden ${window})
  check_folder(${window} "${forbidden}")
endforeach()
foreach(folder IN LISTS below)
  check_folder(${folder} "${above}")
endforeach()

if(faults)
  list(JOIN faults "\n  " listed)
  message(FATAL_ERROR "Includes against the layering (a window uses only its own folder and those "
                      "below the windows; the frame wires the windows):\n  ${listed}\n")
endif()
message(STATUS "Layering holds under ${SOURCE_DIR}/src")
