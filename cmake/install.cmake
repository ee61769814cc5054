# Installation: the program, its manual page, and under share/doc/wickfold
# the README, the licence, the examples (a settings file and an area list
# with DOS line ends, a crontab line, and in examples/ a systemd service and
# timer) and the JSON Schema of the json edition.
# `cmake --install build --prefix P` installs them; the Debian package
# (cmake/package.cmake) is made from the same rules.
include(GNUInstallDirs)

if(WIN32)
  # One folder, as a Windows program is kept: wickfold.exe at the top beside
  # the README, the manual and the licence as plain text with Windows line
  # ends, the example settings file and area list, and the JSON Schema.
  # `cpack -G ZIP` in the build folder makes the zip of it (cmake/package.cmake).
  # Without groff (a build host may lack it) the zip has no manual.
  find_program(WICKFOLD_GROFF groff)
  set(docs ${CMAKE_BINARY_DIR}/windows_docs)
  set(doc_files ${docs}/README.txt ${docs}/LICENSE.txt)
  if(WICKFOLD_GROFF)
    list(APPEND doc_files ${docs}/wickfold.txt)
  endif()
  add_custom_command(
    OUTPUT ${doc_files}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${WICKFOLD_GROFF} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DOUT_DIR=${docs} -P ${CMAKE_SOURCE_DIR}/tools/windows_docs.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
            ${CMAKE_SOURCE_DIR}/doc/wickfold.1 ${CMAKE_SOURCE_DIR}/tools/windows_docs.cmake
    VERBATIM)
  add_custom_target(windows_docs ALL DEPENDS ${doc_files})
  install(TARGETS wickfold RUNTIME DESTINATION .)
  install(FILES ${doc_files} ${CMAKE_SOURCE_DIR}/doc/WICKFOLD.CFG ${CMAKE_SOURCE_DIR}/doc/AREAS.LST
          ${CMAKE_SOURCE_DIR}/doc/wickfold-list.schema.json
          DESTINATION .)
  return()
endif()

install(TARGETS wickfold RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/wickfold.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(WICKFOLD_DOC_FILES
    ${CMAKE_SOURCE_DIR}/README.md
    ${CMAKE_SOURCE_DIR}/LICENSE
    ${CMAKE_SOURCE_DIR}/doc/WICKFOLD.CFG
    ${CMAKE_SOURCE_DIR}/doc/AREAS.LST
    ${CMAKE_SOURCE_DIR}/doc/crontab
    ${CMAKE_SOURCE_DIR}/doc/wickfold-list.schema.json)
install(FILES ${WICKFOLD_DOC_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wickfold)
# A systemd service and timer for the nightly run, beside the crontab line.
install(FILES ${CMAKE_SOURCE_DIR}/doc/wickfold.service ${CMAKE_SOURCE_DIR}/doc/wickfold.timer
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wickfold/examples)

# The tests run the installed program, so only on the build host.
if(CMAKE_CROSSCOMPILING)
  return()
endif()

# The installed tree, checked from a scratch prefix: every file in place, the
# program stripped, the examples byte for byte, the installed program runs the
# example settings on the demo BBS without a warning, and the uninstall the
# README gives (the install manifest) leaves nothing behind.
add_test(NAME install_tree
         COMMAND ${CMAKE_COMMAND}
                 -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DREADELF=${CMAKE_READELF}
                 -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -DMAKE_DEMO=$<TARGET_FILE:make_demo_bbs>
                 -DSCRATCH=${CMAKE_BINARY_DIR}/install_test
                 -P ${CMAKE_SOURCE_DIR}/tools/check_install.cmake)
set_tests_properties(install_tree PROPERTIES RESOURCE_LOCK install_manifest)

# The example systemd units pass systemd-analyze.
find_program(WICKFOLD_SYSTEMD_ANALYZE systemd-analyze)
add_test(NAME systemd_units
         COMMAND ${CMAKE_COMMAND}
                 -DSYSTEMD_ANALYZE=${WICKFOLD_SYSTEMD_ANALYZE}
                 -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -DWICKFOLD=$<TARGET_FILE:wickfold>
                 -DSCRATCH=${CMAKE_BINARY_DIR}/systemd_test
                 -P ${CMAKE_SOURCE_DIR}/tools/check_systemd_units.cmake)
set_tests_properties(systemd_units PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")

# The manual page renders without a groff warning and names every option and
# variable that --help names.
find_program(WICKFOLD_GROFF groff)
add_test(NAME man_page
         COMMAND ${CMAKE_COMMAND}
                 -DGROFF=${WICKFOLD_GROFF}
                 -DMAN_PAGE=${CMAKE_SOURCE_DIR}/doc/wickfold.1
                 -DWICKFOLD=$<TARGET_FILE:wickfold>
                 -P ${CMAKE_SOURCE_DIR}/tools/check_man_page.cmake)
set_tests_properties(man_page PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")

# What the README and the manual page quote of the program (the --help text,
# the closing line on a terminal) is what it prints. POSIX: the terminal is a
# pseudo-terminal.
find_program(WICKFOLD_PYTHON NAMES python3)
if(WICKFOLD_PYTHON AND NOT WIN32)
  add_test(NAME docs_quote_the_program
           COMMAND ${WICKFOLD_PYTHON} ${CMAKE_SOURCE_DIR}/tools/check_docs.py
                   --wickfold $<TARGET_FILE:wickfold>
                   --make-demo $<TARGET_FILE:make_demo_bbs>
                   --readme ${CMAKE_SOURCE_DIR}/README.md
                   --manual ${CMAKE_SOURCE_DIR}/doc/wickfold.1)
endif()
