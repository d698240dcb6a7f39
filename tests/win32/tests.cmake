# The Windows side's tests, when qv.exe is cross-built on Linux: CTest runs
# the test programs of the build through wine-run, and the program itself
# from the Linux side (a real terminal, time zones) through a native test
# program (tests/win32/host).
if(NOT (CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX))
  return()
endif()

# One wine prefix for the whole build, made on first use: a new prefix takes
# seconds, so the tests share this one, each in scratch folders of its own.
set(QV_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
configure_file(${PROJECT_SOURCE_DIR}/tests/win32/wine-run.in ${PROJECT_BINARY_DIR}/wine-run @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                   WORLD_READ WORLD_EXECUTE)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set_target_properties(qv_tests PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
endif()
# Made while building, so that listing the tests does not wait for it.
add_custom_target(qv_wine_prefix
  COMMAND ${PROJECT_SOURCE_DIR}/tests/win32/prepare-prefix ${QV_WINEPREFIX} VERBATIM)
add_dependencies(qv_tests qv_wine_prefix)

# Built for this machine, not with the cross toolchain.
include(ExternalProject)
ExternalProject_Add(qv_wine_host_tests
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/win32/host
  BINARY_DIR ${PROJECT_BINARY_DIR}/host-tests
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE= -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DQV_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DQV_WERROR=${QV_WERROR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
add_test(NAME WineHost COMMAND ${PROJECT_BINARY_DIR}/host-tests/qv_wine_host_tests)
set_tests_properties(WineHost PROPERTIES
  ENVIRONMENT "QV_EXE=$<TARGET_FILE:qv>;QV_WINE_RUN=${PROJECT_BINARY_DIR}/wine-run;QV_WINEPREFIX=${QV_WINEPREFIX}"
  TIMEOUT 600)
