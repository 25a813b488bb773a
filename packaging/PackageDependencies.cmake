# Run by cpack before it builds the Debian package: the library packages the programs link to, found
# by dpkg-shlibdeps on the programs alone (CPack's own lookup runs `file` on every installed file,
# which is slow with a bundle of hundreds of pictures).
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_VELMORA_PROGRAMS)
  set(work "${CPACK_PACKAGE_DIRECTORY}/_shlibdeps")
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")
  execute_process(COMMAND dpkg-shlibdeps -O ${CPACK_VELMORA_PROGRAMS}
    WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE found ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=")
    message(FATAL_ERROR "dpkg-shlibdeps could not list the libraries of ${CPACK_VELMORA_PROGRAMS}: ${warnings}")
  endif()
  string(REGEX REPLACE "^shlibs:Depends=" "" found "${found}")
  string(STRIP "${found}" found)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${found}")
endif()
