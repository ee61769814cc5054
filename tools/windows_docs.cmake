# Makes the plain-text documents of the Windows zip, with Windows line ends:
# the README and the licence as they are, the manual page rendered by groff
# (no bold, no underline, no escape sequences) when groff is there.
#   cmake -DGROFF=... -DSOURCE_DIR=... -DOUT_DIR=... -P windows_docs.cmake
cmake_minimum_required(VERSION 3.25)

function(write_crlf text to)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${to} "${text}")
endfunction()

file(MAKE_DIRECTORY ${OUT_DIR})
file(READ ${SOURCE_DIR}/README.md readme)
write_crlf("${readme}" ${OUT_DIR}/README.txt)
file(READ ${SOURCE_DIR}/LICENSE licence)
write_crlf("${licence}" ${OUT_DIR}/LICENSE.txt)
if(NOT GROFF)
  return()
endif()
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-c -P-b -P-u ${SOURCE_DIR}/doc/wickfold.1
                RESULT_VARIABLE rc OUTPUT_VARIABLE manual ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR manual STREQUAL "")
  message(FATAL_ERROR "groff could not render the manual page (${rc}): ${err}")
endif()
write_crlf("${manual}" ${OUT_DIR}/wickfold.txt)
