# Builds the Windows zip from the build folder, unpacks it and checks it:
# wickfold.exe and the documents at the top, nothing compressed inside, the
# examples byte for byte, and under Wine the program shows its version and
# makes the list of the demo BBS.
#   cmake -DCPACK=... -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... -DVERSION=...
#         -DWINE=... -DMAKE_DEMO=... -P check_zip.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
  list(JOIN ARGN "" text)
  message(FATAL_ERROR "${text}")
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/same_files.cmake)

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${CPACK} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${SCRATCH}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(zip ${SCRATCH}/wickfold-${VERSION}-windows-x64.zip)
if(NOT rc EQUAL 0 OR NOT EXISTS ${zip})
  fail("cpack -G ZIP failed (${rc}):\n${out}${err}")
endif()

set(top ${SCRATCH}/unpacked)
file(MAKE_DIRECTORY ${top})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${top}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("the zip does not unpack")
endif()
file(GLOB_RECURSE unpacked RELATIVE ${top} ${top}/*)
list(SORT unpacked)
set(expected AREAS.LST LICENSE.txt README.txt WICKFOLD.CFG wickfold-list.schema.json
    wickfold.exe wickfold.txt)
if(NOT unpacked STREQUAL expected)
  fail("the zip holds:\n  ${unpacked}\nexpected:\n  ${expected}")
endif()

# Nothing gzipped, the texts with Windows line ends, the examples as shipped.
foreach(name IN LISTS expected)
  file(READ ${top}/${name} magic LIMIT 2 HEX)
  if(magic STREQUAL "1f8b")
    fail("${name} in the zip is gzipped")
  endif()
endforeach()
foreach(name README.txt LICENSE.txt wickfold.txt)
  file(READ ${top}/${name} hex HEX)
  string(REGEX REPLACE "(..)" " \\1" bytes "${hex}")  # " 4d 49 54 ..."
  string(REPLACE " 0d 0a" "" rest "${bytes}")
  string(FIND "${rest}" " 0a" bare)
  if(NOT bare EQUAL -1 OR NOT bytes MATCHES " 0d 0a$")
    fail("${name}: every line must end with CR LF")
  endif()
endforeach()
file(READ ${top}/LICENSE.txt licence)
file(READ ${top}/wickfold.txt manual)
string(ASCII 8 backspace)
string(ASCII 27 escape)
string(FIND "${manual}" "${backspace}" overstrike)
string(FIND "${manual}" "${escape}" sequence)
if(NOT licence MATCHES "^MIT License\r?\n\r?\nCopyright \\(c\\) 2026 The Wickfold authors\r?\n"
   OR NOT manual MATCHES "\nSYNOPSIS\r?\n" OR NOT overstrike EQUAL -1
   OR NOT sequence EQUAL -1)
  fail("LICENSE.txt or wickfold.txt is not the licence or the rendered manual")
endif()
check_same_files(${top} " in the zip" "AREAS.LST=doc/AREAS.LST"
                 "WICKFOLD.CFG=doc/WICKFOLD.CFG"
                 "wickfold-list.schema.json=doc/wickfold-list.schema.json")

# The unpacked program under Wine: its version, then the demo BBS's list.
execute_process(COMMAND ${WINE} ${top}/wickfold.exe --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE version ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT version STREQUAL "Wickfold ${VERSION}\n")
  fail("the unpacked wickfold.exe --version: exit ${rc}: ${version}${err}")
endif()
set(bbs ${SCRATCH}/bbs)
execute_process(COMMAND ${WINE} ${MAKE_DEMO} Z:${bbs} RESULT_VARIABLE rc
                OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("make_demo_bbs failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env WICKFOLD_DRIVE_C=Z:${bbs}
                        ${WINE} ${top}/wickfold.exe
                WORKING_DIRECTORY ${bbs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "" OR NOT EXISTS ${bbs}/SL/ALLFILES.TXT)
  fail("the unpacked wickfold.exe on the demo BBS: exit ${rc}\n${out}${err}")
endif()
file(READ ${bbs}/SL/ALLFILES.TXT list)
if(NOT list MATCHES "The Wickfold Demo BBS" OR NOT list MATCHES "BIBLE\\.ZIP")
  fail("the unpacked wickfold.exe wrote no list of the demo BBS")
endif()
file(REMOVE_RECURSE ${SCRATCH})
