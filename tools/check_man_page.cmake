# The manual page renders without a warning, and names every option and
# environment variable that `wickfold --help` names.
#   cmake -DGROFF=... -DMAN_PAGE=... -DWICKFOLD=... -P check_man_page.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT GROFF)
  if(DEFINED ENV{CI})
    message(FATAL_ERROR "groff is needed to check the manual page")
  endif()
  message("SKIPPED: groff is not installed")
  return()
endif()

execute_process(COMMAND ${GROFF} -man -ww -z ${MAN_PAGE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "groff -man -ww -z ${MAN_PAGE} (exit ${rc}):\n${err}")
endif()

# The page as plain text, hyphenation and adjustment off so that no word is
# split across lines.
file(READ ${MAN_PAGE} source)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/man_page_flat.1 ".nh\n.ad l\n.ll 200n\n${source}")
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -rLL=200n
                        ${CMAKE_CURRENT_BINARY_DIR}/man_page_flat.1
                RESULT_VARIABLE rc OUTPUT_VARIABLE page)
file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/man_page_flat.1)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "groff could not render ${MAN_PAGE}")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS"
        EXAMPLES "SEE ALSO")
  if(NOT page MATCHES "\n${section}\n")
    message(FATAL_ERROR "the manual page has no ${section} section")
  endif()
endforeach()

execute_process(COMMAND ${WICKFOLD} --help RESULT_VARIABLE rc OUTPUT_VARIABLE help)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "wickfold --help failed")
endif()
string(REGEX MATCHALL "(^|[ ,\n])--?[a-zA-Z][-a-zA-Z]*" options "${help}")
string(REGEX MATCHALL "[A-Z][A-Z0-9]*_[A-Z0-9_]*|ZORIV|COMSPEC" variables "${help}")
set(missing "")
foreach(name IN LISTS options variables)
  string(REGEX REPLACE "^[ ,\n]" "" name "${name}")
  string(FIND "${page}" "${name}" at)
  if(at EQUAL -1)
    list(APPEND missing "${name}")
  endif()
endforeach()
if(missing)
  list(REMOVE_DUPLICATES missing)
  message(FATAL_ERROR "--help names what the manual page does not: ${missing}")
endif()
if(NOT help MATCHES "wickfold\\(1\\)[^\n]*\n*$")
  message(FATAL_ERROR "--help does not end by naming the manual page, wickfold(1)")
endif()
