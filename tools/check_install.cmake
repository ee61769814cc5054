# Installs the build into a scratch prefix as the README says (--strip),
# checks the installed tree, then uninstalls it with the install manifest.
#   cmake -DBUILD_DIR=... -DREADELF=... -DSOURCE_DIR=... -DMAKE_DEMO=... -DSCRATCH=...
#         -P check_install.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
  list(JOIN ARGN "" text)
  message(FATAL_ERROR "${text}")
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/same_files.cmake)

set(prefix ${SCRATCH}/prefix)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --strip
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}${err}")
endif()

# Exactly these files, each the same as in the source tree.
set(doc share/doc/wickfold)
set(expected
    bin/wickfold
    share/man/man1/wickfold.1
    ${doc}/AREAS.LST
    ${doc}/LICENSE
    ${doc}/README.md
    ${doc}/WICKFOLD.CFG
    ${doc}/crontab
    ${doc}/examples/wickfold.service
    ${doc}/examples/wickfold.timer
    ${doc}/wickfold-list.schema.json)
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
  fail("installed files:\n  ${installed}\nexpected:\n  ${expected}")
endif()
check_same_files(${prefix} "" "share/man/man1/wickfold.1=doc/wickfold.1"
                 "${doc}/AREAS.LST=doc/AREAS.LST" "${doc}/LICENSE=LICENSE"
                 "${doc}/README.md=README.md" "${doc}/WICKFOLD.CFG=doc/WICKFOLD.CFG"
                 "${doc}/crontab=doc/crontab"
                 "${doc}/examples/wickfold.service=doc/wickfold.service"
                 "${doc}/examples/wickfold.timer=doc/wickfold.timer"
                 "${doc}/wickfold-list.schema.json=doc/wickfold-list.schema.json")

# The examples for the BBS keep their DOS line ends (a checkout that turned
# them into LF would make the settings file one long line) and explain every
# line: a ';' comment in the settings file, a '#' line before every area name.
foreach(name WICKFOLD.CFG AREAS.LST)
  file(READ ${prefix}/${doc}/${name} hex HEX)
  string(REGEX REPLACE "(..)" " \\1" bytes "${hex}")  # " 43 3a 5c ..."
  string(REPLACE " 0d 0a" "" rest "${bytes}")
  string(FIND "${rest}" " 0a" bare)
  if(NOT bare EQUAL -1 OR NOT bytes MATCHES " 0d 0a$")
    fail("${name}: every line must end with CR LF")
  endif()
endforeach()
file(STRINGS ${prefix}/${doc}/WICKFOLD.CFG cfg_lines)
list(LENGTH cfg_lines count)
if(NOT count EQUAL 8)
  fail("WICKFOLD.CFG has ${count} lines, not 8")
endif()
foreach(line IN LISTS cfg_lines)
  if(NOT line MATCHES ";")
    fail("WICKFOLD.CFG line without a comment: ${line}")
  endif()
endforeach()
file(STRINGS ${prefix}/${doc}/AREAS.LST area_lines)
set(previous "")
foreach(line IN LISTS area_lines)
  string(REPLACE "\r" "" line "${line}")
  if(NOT line MATCHES "^#" AND NOT previous MATCHES "^#")
    fail("AREAS.LST: area ${line} has no comment line above it")
  endif()
  set(previous "${line}")
endforeach()

# The program is installed without its symbols and debug information.
if(READELF)
  execute_process(COMMAND ${READELF} -S --wide ${prefix}/bin/wickfold
                  OUTPUT_VARIABLE sections RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR sections MATCHES "\\.symtab|\\.debug_")
    fail("bin/wickfold is installed unstripped:\n${sections}")
  endif()
endif()

# The installed program: its version, and the examples at work on the demo
# BBS. They describe the demo's own settings, so the list must come out the
# same as the demo's, with no message and no warning.
set(exe ${prefix}/bin/wickfold)
execute_process(COMMAND ${exe} --version OUTPUT_VARIABLE version RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT version MATCHES "^Wickfold [0-9]")
  fail("${exe} --version: ${rc} ${version}")
endif()

set(bbs ${SCRATCH}/bbs)
execute_process(COMMAND ${MAKE_DEMO} ${bbs} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("make_demo_bbs failed")
endif()
function(run_list settings result)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WICKFOLD_DRIVE_C=${bbs} ${exe} ${settings}
                  WORKING_DIRECTORY ${bbs}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
    fail("wickfold ${settings}: exit ${rc}\n${out}${err}")
  endif()
  file(READ ${bbs}/SL/ALLFILES.TXT list HEX)
  set(${result} "${list}" PARENT_SCOPE)
endfunction()
run_list(WICKFOLD.CFG demo_list)
file(COPY ${prefix}/${doc}/WICKFOLD.CFG DESTINATION ${bbs}/example)
file(COPY ${prefix}/${doc}/AREAS.LST DESTINATION ${bbs}/SL)
run_list(example/WICKFOLD.CFG example_list)
if(NOT demo_list STREQUAL example_list OR demo_list STREQUAL "")
  fail("the example settings give another list than the demo's")
endif()

# The uninstall of the README: every file the manifest names goes, and only
# the empty documentation folders are left for rmdir.
execute_process(COMMAND sh -c "xargs -d '\\n' rm -f -- < \"$1\"" sh
                        ${BUILD_DIR}/install_manifest.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err)
file(GLOB_RECURSE left RELATIVE ${prefix} ${prefix}/*)
if(rc EQUAL 0 AND left STREQUAL "")
  execute_process(COMMAND rmdir ${prefix}/share/doc/wickfold/examples
                          ${prefix}/share/doc/wickfold
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
endif()
if(NOT rc EQUAL 0 OR NOT left STREQUAL "")
  fail("uninstalling by install_manifest.txt (${rc} ${err}) left:\n  ${left}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
