# Builds the Debian package from the build folder, checks it with lintian (no
# errors), unpacks it into a scratch root with dpkg -x and runs the program
# from there.
#   cmake -DCPACK=... -DBUILD_DIR=... -DSOURCE_DIR=... -DSCRATCH=... -DVERSION=...
#         -P check_deb.cmake
cmake_minimum_required(VERSION 3.25)

function(fail)
  list(JOIN ARGN "" text)
  message(FATAL_ERROR "${text}")
endfunction()

find_program(LINTIAN lintian)
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
foreach(tool LINTIAN DPKG_DEB DPKG_SHLIBDEPS)
  if(NOT ${tool})
    if(DEFINED ENV{CI})
      fail("the package check needs lintian and dpkg-dev")
    endif()
    message("SKIPPED: lintian or dpkg-dev is not installed")
    return()
  endif()
endforeach()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${SCRATCH}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${SCRATCH}/*.deb)
list(LENGTH debs count)
if(NOT rc EQUAL 0 OR NOT count EQUAL 1)
  fail("cpack -G DEB failed (${rc}):\n${out}${err}")
endif()
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT debs STREQUAL "${SCRATCH}/wickfold_${VERSION}_${arch}.deb")
  fail("package file ${debs}, not wickfold_${VERSION}_${arch}.deb")
endif()

# The control fields: name, version, a maintainer, a description with its
# long text, and dependencies found by dpkg-shlibdeps (the C++ runtime is
# linked in, so only the C library and terminfo's).
execute_process(COMMAND ${DPKG_DEB} --field ${debs} OUTPUT_VARIABLE control)
foreach(field "Package: wickfold\n" "Version: ${VERSION}\n" "Maintainer: [^\n]+<[^>@]+@[^>]+>\n"
        "Section: utils\n" "Depends: [^\n]*libc6 \\(>= [^\n]*libtinfo6"
        "Description: [^\n]+\n [^\n]+\n")
  if(NOT control MATCHES "${field}")
    fail("control fields do not match ${field}:\n${control}")
  endif()
endforeach()

# lintian's errors fail the check; its warnings and notes are shown. So do
# the notes that the program is built without the hardening flags, carries
# the compilers' .comment section or a misspelt word.
execute_process(COMMAND ${LINTIAN} --display-info --fail-on error ${debs}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0)
  fail("lintian found errors (${rc}):\n${out}${err}")
endif()
foreach(tag hardening-no-bindnow hardening-no-fortify-functions hardening-no-pie
        hardening-no-relro binary-has-unneeded-section spelling-error-in-binary)
  if(out MATCHES " ${tag} ")
    fail("lintian: ${tag}:\n${out}")
  endif()
endforeach()

# Unpacked into a scratch root, the package holds the program, its compressed
# manual page, the documentation and the Debian copyright and changelog, and
# the program runs from there.
set(root ${SCRATCH}/root)
execute_process(COMMAND ${DPKG_DEB} -x ${debs} ${root} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("dpkg -x failed")
endif()
foreach(file usr/bin/wickfold usr/share/man/man1/wickfold.1.gz
        usr/share/doc/wickfold/README.md usr/share/doc/wickfold/WICKFOLD.CFG
        usr/share/doc/wickfold/AREAS.LST usr/share/doc/wickfold/crontab
        usr/share/doc/wickfold/examples/wickfold.service
        usr/share/doc/wickfold/examples/wickfold.timer
        usr/share/doc/wickfold/wickfold-list.schema.json
        usr/share/doc/wickfold/copyright usr/share/doc/wickfold/changelog.gz)
  if(NOT EXISTS ${root}/${file})
    fail("the package has no ${file}")
  endif()
endforeach()
# The copyright file is the source's doc/copyright, which names the licence
# of LICENSE (MIT, "Expat" in Debian's words) and its holder.
file(READ ${root}/usr/share/doc/wickfold/copyright copyright)
file(READ ${SOURCE_DIR}/doc/copyright source_copyright)
if(NOT copyright STREQUAL source_copyright
   OR NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
   OR NOT copyright MATCHES "\nCopyright: 2026 The Wickfold authors\nLicense: Expat\n")
  fail("the package's copyright file is not doc/copyright in Debian's format")
endif()
if(EXISTS ${root}/usr/share/doc/wickfold/LICENSE)
  fail("the package carries LICENSE beside its copyright file")
endif()
execute_process(COMMAND ${root}/usr/bin/wickfold --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE version ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT version STREQUAL "Wickfold ${VERSION}\n")
  fail("the unpacked wickfold --version: exit ${rc}: ${version}${err}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
