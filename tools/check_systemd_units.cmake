# The example systemd units are ones systemd takes without a word: verified
# by systemd-analyze with the service's program pointed at the build's, and
# they keep what the README promises (the BBS's account, --strict, the
# journal, the nightly timer).
#   cmake -DSYSTEMD_ANALYZE=... -DSOURCE_DIR=... -DWICKFOLD=... -DSCRATCH=...
#         -P check_systemd_units.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
  list(JOIN ARGN "" text)
  message(FATAL_ERROR "${text}")
endfunction()

if(NOT SYSTEMD_ANALYZE)
  if(DEFINED ENV{CI})
    fail("systemd-analyze is needed to check the example systemd units")
  endif()
  message("SKIPPED: systemd-analyze is not installed")
  return()
endif()

file(READ ${SOURCE_DIR}/doc/wickfold.service service)
file(READ ${SOURCE_DIR}/doc/wickfold.timer timer)
foreach(line "\nUser=bbs\n" "\nExecStart=/usr/bin/wickfold --strict\n"
        "\nStandardError=journal\n" "\nType=oneshot\n" "\n#OnFailure=")
  if(NOT service MATCHES "${line}")
    fail("wickfold.service has no line ${line}")
  endif()
endforeach()
foreach(line "\nOnCalendar=\\*-\\*-\\* 04:30:00\n" "\nPersistent=true\n"
        "\nWantedBy=timers.target\n")
  if(NOT timer MATCHES "${line}")
    fail("wickfold.timer has no line ${line}")
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
string(REPLACE "ExecStart=/usr/bin/wickfold" "ExecStart=${WICKFOLD}" service "${service}")
file(WRITE ${SCRATCH}/wickfold.service "${service}")
file(WRITE ${SCRATCH}/wickfold.timer "${timer}")
execute_process(COMMAND ${SYSTEMD_ANALYZE} verify --man=no
                        ${SCRATCH}/wickfold.service ${SCRATCH}/wickfold.timer
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
  fail("systemd-analyze verify (exit ${rc}):\n${out}${err}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
