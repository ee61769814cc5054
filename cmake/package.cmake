# The Debian package: `cpack -G DEB` in the build folder makes
# wickfold_<version>_<arch>.deb from the install rules (cmake/install.cmake),
# with the copyright file and changelog Debian asks for and the manual page and
# changelog compressed (tools/deb_staging.cmake). Its dependencies are found by
# dpkg-shlibdeps.
set(WICKFOLD_MAINTAINER "Wickfold developers <wickfold@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME wickfold)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Wickfold developers")
set(CPACK_PACKAGE_CONTACT ${WICKFOLD_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "file list maker for Searchlight BBS file areas")
set(CPACK_PACKAGE_INSTALL_DIRECTORY wickfold)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_NAME wickfold)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WICKFOLD_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Wickfold reads the data files of a Searchlight BBS (its configuration, its
catalogue of file areas and each area's file directory) and writes one plain
text list of every file in the chosen areas, with boxed area headings and
totals, for callers to download and browse offline. It runs beside the live
BBS, under an emulator such as DOSBox or on a share, reads every file shared
and never changes the BBS's data, and can pack the list with an archiver.")

if(WIN32)
  # The Windows zip: `cpack -G ZIP` in the build folder makes
  # wickfold-<version>-windows-x64.zip, its files at the top (no folder
  # around them), laid out by the install rules (cmake/install.cmake).
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME wickfold-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
  # Checked under Wine: unpacked, every file in place and nothing compressed
  # inside, and the program in it runs.
  if(CMAKE_CROSSCOMPILING AND WICKFOLD_WINE)
    add_test(NAME zip_package
             COMMAND ${CMAKE_COMMAND}
                     -DCPACK=${CMAKE_CPACK_COMMAND}
                     -DBUILD_DIR=${CMAKE_BINARY_DIR}
                     -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                     -DSCRATCH=${CMAKE_BINARY_DIR}/zip_test
                     -DVERSION=${PROJECT_VERSION}
                     -DWINE=${WICKFOLD_WINE}
                     -DMAKE_DEMO=$<TARGET_FILE:make_demo_bbs>
                     -P ${CMAKE_SOURCE_DIR}/tools/check_zip.cmake)
    set_tests_properties(zip_package PROPERTIES RESOURCE_LOCK install_manifest)
  endif()
  return()
endif()

# After the files are staged and before they are packed: the copyright file,
# the compressed changelog and manual page, and the program without the
# compilers' version notes.
set(CPACK_WICKFOLD_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_WICKFOLD_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/tools/deb_staging.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)

# The package made, checked by lintian, unpacked and run (a release build on
# the build host only: a sanitized program needs its runtime, and a
# cross-built one cannot run here).
if(NOT WICKFOLD_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME deb_package
           COMMAND ${CMAKE_COMMAND}
                   -DCPACK=${CMAKE_CPACK_COMMAND}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                   -DSCRATCH=${CMAKE_BINARY_DIR}/deb_test
                   -DVERSION=${PROJECT_VERSION}
                   -P ${CMAKE_SOURCE_DIR}/tools/check_deb.cmake)
  set_tests_properties(deb_package PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:"
                       RESOURCE_LOCK install_manifest)
endif()
