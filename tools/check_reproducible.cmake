# Builds one commit twice, in two folders of different names and depths, and
# checks that the stripped program and the Debian package come out byte for
# byte the same. The package's times are the commit's (SOURCE_DATE_EPOCH).
# The build type is RelWithDebInfo unless given: its debug information names
# source files, and the build ID that stripping keeps is made from it, so a
# folder's name that got into the program shows (a Release build has no
# debug information to show it).
#   cmake -DSOURCE_DIR=... -DSCRATCH=... [-DCOMMIT=HEAD] [-DBUILD_TYPE=...]
#         -P check_reproducible.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
  list(JOIN ARGN "" text)
  message(FATAL_ERROR "${text}")
endfunction()
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    fail("${command} failed (${rc}):\n${out}${err}")
  endif()
endfunction()

if(NOT COMMIT)
  set(COMMIT HEAD)
endif()
if(NOT BUILD_TYPE)
  set(BUILD_TYPE RelWithDebInfo)
endif()
execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct ${COMMIT}
                OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
  fail("no commit ${COMMIT} in ${SOURCE_DIR}")
endif()

file(REMOVE_RECURSE ${SCRATCH})
set(trees ${SCRATCH}/a ${SCRATCH}/second/build-here)
foreach(tree IN LISTS trees)
  run(git clone --quiet --shared --no-checkout ${SOURCE_DIR} ${tree})
  run(git -C ${tree} checkout --quiet --detach ${COMMIT})
  run(${CMAKE_COMMAND} -S ${tree} -B ${tree}/build -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
      -DWICKFOLD_BENCHMARKS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON)
  run(${CMAKE_COMMAND} --build ${tree}/build --target wickfold -j4)
  run(${CMAKE_COMMAND} --install ${tree}/build --prefix ${tree}/prefix --strip)
  run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
      cpack -G DEB --config ${tree}/build/CPackConfig.cmake -B ${tree}/deb)
endforeach()

list(GET trees 0 one)
list(GET trees 1 two)
file(SHA256 ${one}/prefix/bin/wickfold a)
file(SHA256 ${two}/prefix/bin/wickfold b)
if(NOT a STREQUAL b)
  fail("the stripped programs of the two builds differ:\n"
       "  ${one}/prefix/bin/wickfold\n  ${two}/prefix/bin/wickfold")
endif()
file(GLOB deb_one ${one}/deb/*.deb)
file(GLOB deb_two ${two}/deb/*.deb)
file(SHA256 ${deb_one} a)
file(SHA256 ${deb_two} b)
if(NOT a STREQUAL b)
  fail("the packages of the two builds differ:\n  ${deb_one}\n  ${deb_two}")
endif()
message("the same program and package from both folders: ${a}")
file(REMOVE_RECURSE ${SCRATCH})
