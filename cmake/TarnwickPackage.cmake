# SPDX-License-Identifier: MIT
# The Debian package: `cpack -G DEB` in the build folder. Its dependencies are what
# dpkg-shlibdeps finds the two programs linked against; its files are what `cmake --install`
# puts under /usr (packaging/CMakeLists.txt). TARNWICK_MAINTAINER names who built it.
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "The Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "${TARNWICK_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows where the space on a disk goes")
# Debian shows the long description as it is: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [[
Tarnwick walks every directory of a drive and shows, in a report window,
the bytes of each directory's own files, the bytes of its whole sub-tree
and its number of files, ordered by path, by size or as walked. It adds up
the bytes of the files whose names contain one of five masks, and a report
can be printed.

tarnwick-report prints the same report on the command line.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/bench/cache/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWICK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories in the package as Debian has them, whatever the umask of whoever builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The same commit gives the same package, byte for byte: its files' times are the commit's.
set(CPACK_TARNWICK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/TarnwickPackageTime.cmake)

include(CPack)
