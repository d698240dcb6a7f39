# Read by cpack before it makes a package. Without dpkg-shlibdeps a Debian
# package would name no dependencies and install where qv cannot run, so
# stop there instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(QV_SHLIBDEPS dpkg-shlibdeps)
  if(NOT QV_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing: the package's dependencies need it "
      "(install dpkg-dev)")
  endif()
endif()
