# The manual of each platform, written from the one source doc/qv.1.in by
# doc/select-platform.awk: qv.1, the Linux page, installed and (gzipped) in
# the Debian package; qv-windows.1, the Windows page, and from it qv.html,
# the page of the Windows archive, with the version in its foot. The web
# page needs mandoc: without it the build leaves it out.
set(QV_MANUAL_SOURCE ${PROJECT_SOURCE_DIR}/doc/qv.1.in)
set(QV_MANUAL_SELECT ${PROJECT_SOURCE_DIR}/doc/select-platform.awk)
set(QV_MANUAL ${PROJECT_BINARY_DIR}/qv.1)
set(QV_WINDOWS_MANUAL ${PROJECT_BINARY_DIR}/qv-windows.1)
set(QV_WINDOWS_HTML ${PROJECT_BINARY_DIR}/qv.html)

find_program(QV_AWK NAMES awk mawk gawk)
if(NOT QV_AWK)
  message(FATAL_ERROR "awk is missing: the manual is written with it")
endif()
foreach(platform IN ITEMS linux windows)
  if(platform STREQUAL "linux")
    set(page ${QV_MANUAL})
  else()
    set(page ${QV_WINDOWS_MANUAL})
  endif()
  add_custom_command(OUTPUT ${page}
    COMMAND ${QV_AWK} -v platform=${platform} -v output=${page} -f ${QV_MANUAL_SELECT}
      ${QV_MANUAL_SOURCE}
    DEPENDS ${QV_MANUAL_SOURCE} ${QV_MANUAL_SELECT}
    VERBATIM)
endforeach()
set(QV_MANUAL_PAGES ${QV_MANUAL} ${QV_WINDOWS_MANUAL})

find_program(QV_MANDOC mandoc)
if(QV_MANDOC)
  add_custom_command(OUTPUT ${QV_WINDOWS_HTML}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${QV_MANDOC} -DPAGE=${QV_WINDOWS_MANUAL}
      -DVERSION=${PROJECT_VERSION} -DOUTPUT=${QV_WINDOWS_HTML}
      -P ${PROJECT_SOURCE_DIR}/cmake/html_manual.cmake
    DEPENDS ${QV_WINDOWS_MANUAL} ${PROJECT_SOURCE_DIR}/cmake/html_manual.cmake
    VERBATIM)
  list(APPEND QV_MANUAL_PAGES ${QV_WINDOWS_HTML})
else()
  message(STATUS "mandoc not found: qv.html, the manual of qv.exe, is left out "
    "(scripts/setup --release installs it)")
endif()
add_custom_target(qv_manuals ALL DEPENDS ${QV_MANUAL_PAGES})

install(FILES ${QV_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)

# Debian wants its manuals gzipped; a plain install keeps qv.1 as it is.
set(QV_MANUAL_GZ ${PROJECT_BINARY_DIR}/qv.1.gz)
add_custom_command(OUTPUT ${QV_MANUAL_GZ}
  COMMAND gzip -9nkf ${QV_MANUAL}
  DEPENDS ${QV_MANUAL}
  VERBATIM)
add_custom_target(qv_manual_gz ALL DEPENDS ${QV_MANUAL_GZ})
install(FILES ${QV_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT packaged_manual EXCLUDE_FROM_ALL)
