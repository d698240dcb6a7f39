# Checks that every #include "..." of the program's sources points down the
# layers of cmake/layers.cmake: a file includes its own room and the rooms
# its room uses, never a room above it, beside it, or below it unused.
# Prints each include that does not on standard output, and fails (with
# -DREPORT=ON, as scripts/check-includes runs it, only prints them).
#
#   cmake -DSOURCES=FOLDER [-DREPORT=ON] -P cmake/check_includes.cmake
cmake_minimum_required(VERSION 3.21)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

get_filename_component(SOURCES "${SOURCES}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCES}")
  message(FATAL_ERROR "check_includes: no folder ${SOURCES}")
endif()

set(problems "")
file(GLOB_RECURSE files RELATIVE "${SOURCES}" "${SOURCES}/*.h" "${SOURCES}/*.cc")
list(SORT files)
foreach(path IN LISTS files)
  qv_room_of("${path}" room)
  if(NOT room)
    list(APPEND problems "${path}: in no room (add its folder to cmake/layers.cmake)")
    continue()
  endif()
  # Its lines as a list, taken out first what would split or join the
  # items: semicolons, backslashes, brackets (no include holds them).
  file(READ "${SOURCES}/${path}" text)
  foreach(character ";" "\\" "[" "]" "\r")
    string(REPLACE "${character}" "" text "${text}")
  endforeach()
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    qv_room_of("${target}" to)
    set(where "${path}:${number}: ${room} includes ${target}")
    if(NOT to)
      list(APPEND problems "${where}, which is in no room")
    elseif(to STREQUAL room OR to IN_LIST QV_ROOM_${room}_REACHES)
      continue()
    elseif(QV_ROOM_${to}_LAYER GREATER QV_ROOM_${room}_LAYER)
      list(APPEND problems "${where}, of ${to}, a room above it")
    elseif(QV_ROOM_${to}_LAYER EQUAL QV_ROOM_${room}_LAYER)
      list(APPEND problems "${where}, of ${to}, a room beside it")
    else()
      list(APPEND problems "${where}, of ${to}, a room below it that it does not use")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n" text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
  if(REPORT)
    return()
  endif()
  list(LENGTH problems count)
  message(FATAL_ERROR "${count} of the includes above point the wrong way: "
    "the rooms and the rooms that each uses are in cmake/layers.cmake")
endif()
