# The install, the gzipped manual and the Debian package.
# Debian wants its manuals gzipped; a plain install keeps qv.1 as it is.
set(QV_MANUAL_GZ ${PROJECT_BINARY_DIR}/qv.1.gz)
add_custom_command(OUTPUT ${QV_MANUAL_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/qv.1 ${PROJECT_BINARY_DIR}/qv.1
  COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/qv.1
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/qv.1
  VERBATIM)
add_custom_target(qv_manual_gz ALL DEPENDS ${QV_MANUAL_GZ})
install(FILES ${QV_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT packaged_manual EXCLUDE_FROM_ALL)

# The Debian package, of a program built for Linux: cpack -G DEB in the build
# folder makes qv_VERSION_ARCH.deb.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME qv)
  set(CPACK_PACKAGE_CONTACT "Seed 631cbb69 maintainers <maintainers@users.noreply.c-seed-631cbb69.example>"
    CACHE STRING "Maintainer of the Debian package")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list a directory in a framed table, as the OS/2 utility QV did")
  # CPack puts the summary first and indents the text as Debian wants.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "qv lists one directory in a framed table of 1, 2, 4 or 6 columns, with
names coloured by extension and attributes, sizes, dates, times and
attribute letters, a header with the volume label and the full filespec,
a summary of files, bytes used, allocated and free, and a pause at each
screenful. It takes the DOS command line of the 1991 OS/2 utility QV
(options such as /2 or -dn, paths such as C:/usr/lib), and writes plain
text when its output is not a terminal.")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Strips the symbol table and the debugging sections; what the program
  # loads and runs with stays.
  set(CPACK_STRIP_FILES ON)
  # One package of the program and the gzipped manual (not the plain one).
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program packaged_manual)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_checks.cmake)
  include(CPack)
endif()

