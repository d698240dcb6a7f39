# The Debian package, of a program built for Linux: cpack -G DEB in the build
# folder makes qv_VERSION_ARCH.deb.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME qv)
  # A placeholder for the packager to replace: .invalid is a top-level
  # domain that never exists (RFC 2606), so no mail goes astray.
  set(QV_MAINTAINER "qv maintainers <maintainer@example.invalid>"
    CACHE STRING "The Debian package's maintainer, as: Name <address>")
  if(NOT QV_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "QV_MAINTAINER is \"${QV_MAINTAINER}\", not \"Name <address>\"")
  endif()
  set(CPACK_PACKAGE_CONTACT ${QV_MAINTAINER})

  # What Debian wants in /usr/share/doc/qv: the licence as a machine-readable
  # copyright file (Debian calls MIT's text "Expat"), and the changelog in
  # Debian's own format, written from CHANGELOG.md. The version carries no
  # Debian revision, so it is a native package's changelog.gz.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE QV_LICENSE_LINES ENCODING UTF-8)
  set(QV_COPYRIGHT_HOLDERS "")
  set(QV_LICENSE_TEXT "")
  foreach(line IN LISTS QV_LICENSE_LINES)
    if(line MATCHES "^Copyright \\(c\\) (.*)$")
      set(QV_COPYRIGHT_HOLDERS ${CMAKE_MATCH_1})
    elseif(QV_COPYRIGHT_HOLDERS)
      if(line STREQUAL "")
        string(APPEND QV_LICENSE_TEXT " .\n")
      else()
        string(APPEND QV_LICENSE_TEXT " ${line}\n")
      endif()
    endif()
  endforeach()
  if(NOT QV_COPYRIGHT_HOLDERS)
    message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line")
  endif()
  string(REGEX REPLACE "^ \\.\n" "" QV_LICENSE_TEXT "${QV_LICENSE_TEXT}")
  file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: qv

Files: *
Copyright: ${QV_COPYRIGHT_HOLDERS}
License: Expat
${QV_LICENSE_TEXT}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/LICENSE)

  set(QV_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/debian/changelog.gz)
  add_custom_command(OUTPUT ${QV_CHANGELOG_GZ}
    COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
      -DOUTPUT=${PROJECT_BINARY_DIR}/debian/changelog -DMAINTAINER=${CPACK_PACKAGE_CONTACT}
      -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
    COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/debian/changelog
    DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
    VERBATIM)
  add_custom_target(qv_debian_changelog ALL DEPENDS ${QV_CHANGELOG_GZ})
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${QV_CHANGELOG_GZ}
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT packaged_docs EXCLUDE_FROM_ALL)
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
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Loaded when a label needs it (dlopen), so dpkg-shlibdeps does not see it:
  # its package (named by the soname loaded, libblkid.so.1), at the version
  # built against (pkg-config, src/CMakeLists.txt), as a shlibs file says.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libblkid1 (>= ${QV_BLKID_VERSION})")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # Strips the symbol table and the debugging sections; what the program
  # loads and runs with stays.
  set(CPACK_STRIP_FILES ON)
  # The folders as Debian wants them, whatever the umask of the build.
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # One package of the program, the gzipped manual (not the plain one) and
  # the documents above.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program packaged_manual packaged_docs)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package_checks.cmake)
  include(CPack)
endif()

