# The Debian package of the programs, their help files, the manual and the
# manual pages: `cpack -G DEB` in the build directory.
set(CPACK_PACKAGE_NAME "filora")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Filora for Linux")
# Whoever builds a package to hand on gives their own address.
set(FILORA_PACKAGE_MAINTAINER "Filora for Linux maintainers <maintainers@filora.example>"
    CACHE STRING "The Maintainer of the Debian package: Name <address>")
set(CPACK_PACKAGE_CONTACT "${FILORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode flat-file database for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "Filora defines up to four flat-file databases and keeps their records in an
80x25 entry form: record list, sorting, searches, printing, comment pages and
layout changes with the stored data rewritten. docprint prints the manual;
filora-data exports records as csv, tsv or JSON lines, imports csv and tsv and
checks the files.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
# The programs go in stripped, as the distribution ships them.
set(CPACK_STRIP_FILES ON)
# The libraries the programs are linked with, as dpkg-shlibdeps finds them
# (dpkg-dev); without it, the libraries of a build (terminfo from libtinfo).
find_program(FILORA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(FILORA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6, libtinfo6, libcups2")
endif()
include(CPack)
