# The rooms of the program's sources (src/) and the layers they stand in,
# from the bottom up: the one table that src/CMakeLists.txt links the rooms'
# libraries by and that cmake/check_includes.cmake (a step of every build,
# and scripts/check-includes) checks the includes of src/ against.
#
# A row: the layer, the room, what it holds (a folder/: the files directly in
# it; else one file), and the rooms below it that it uses. A room's code
# includes its own headers and those of the rooms it uses, directly or
# through the rooms they use; never those of a room above it or beside it.
# "posix win32": the platform side, of which a build has one.
set(QV_LAYER_TABLE
  "1 text      text/"
  "1 os2types  platform/os2types.h"
  "2 core      core/                 text os2types"
  "3 services  platform/             text os2types"
  "4 posix     platform/posix/       services text os2types"
  "4 win32     platform/win32/       services text os2types"
  "5 exit      exit/                 services posix win32 os2types"
  "6 catalog   catalog/              core services"
  "6 display   display/              core services"
  "7 cli       cli/                  catalog display exit core services posix win32 text os2types"
  "8 main      main.cc               cli services")

# Read into QV_LAYER_ROOMS (from the bottom up) and, for each room R,
# QV_ROOM_R_LAYER, QV_ROOM_R_HOLDS, QV_ROOM_R_USES and QV_ROOM_R_REACHES (the
# rooms it uses, directly or through others).
set(QV_LAYER_ROOMS "")
set(qv_layer_previous 0)
foreach(qv_row IN LISTS QV_LAYER_TABLE)
  separate_arguments(qv_row UNIX_COMMAND "${qv_row}")
  list(POP_FRONT qv_row qv_layer qv_room qv_holds)
  if(qv_layer LESS qv_layer_previous)
    message(FATAL_ERROR "cmake/layers.cmake: ${qv_room} stands below the row above it")
  endif()
  set(qv_layer_previous ${qv_layer})
  set(qv_reaches ${qv_row})
  foreach(qv_use IN LISTS qv_row)
    if(NOT DEFINED QV_ROOM_${qv_use}_LAYER OR NOT QV_ROOM_${qv_use}_LAYER LESS qv_layer)
      message(FATAL_ERROR "cmake/layers.cmake: ${qv_room} uses ${qv_use}, no room below it")
    endif()
    list(APPEND qv_reaches ${QV_ROOM_${qv_use}_REACHES})
  endforeach()
  list(REMOVE_DUPLICATES qv_reaches)
  list(APPEND QV_LAYER_ROOMS ${qv_room})
  set(QV_ROOM_${qv_room}_LAYER ${qv_layer})
  set(QV_ROOM_${qv_room}_HOLDS ${qv_holds})
  set(QV_ROOM_${qv_room}_USES ${qv_row})
  set(QV_ROOM_${qv_room}_REACHES ${qv_reaches})
endforeach()

# The room of `path` (relative to src/, with '/'), or "" where it is in none.
function(qv_room_of path out)
  get_filename_component(folder "${path}" DIRECTORY)
  if(folder)
    string(APPEND folder "/")
  endif()
  set(found "")
  foreach(room IN LISTS QV_LAYER_ROOMS)
    if(QV_ROOM_${room}_HOLDS STREQUAL path)
      set(found ${room})
      break()
    elseif(QV_ROOM_${room}_HOLDS STREQUAL folder AND folder AND NOT found)
      set(found ${room})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
