# Run by CPack between staging the installed files and packing them: adds the
# copyright file and the changelog a Debian package carries, and compresses
# the manual page and the changelog as Debian does (gzip -9n). The copyright
# file, in Debian's machine-readable form, holds the licence's text, so the
# LICENSE file that `cmake --install` puts beside the README is left out.
# The program, already stripped, also loses the .comment section (the version
# of every compiler that made a part of it), as Debian's own packages do.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/wickfold)
set(man ${root}/share/man/man1)

function(gzip_to from to)
  execute_process(COMMAND gzip -9nc ${from} OUTPUT_FILE ${to} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${from} failed")
  endif()
  file(CHMOD ${to} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

execute_process(COMMAND ${CPACK_WICKFOLD_STRIP} --remove-section=.comment
                        --remove-section=.note ${root}/bin/wickfold RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "strip --remove-section=.comment failed")
endif()
file(REMOVE ${doc}/LICENSE)
file(COPY ${CPACK_WICKFOLD_SOURCE_DIR}/doc/copyright DESTINATION ${doc}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
gzip_to(${CPACK_WICKFOLD_SOURCE_DIR}/doc/changelog ${doc}/changelog.gz)
gzip_to(${man}/wickfold.1 ${man}/wickfold.1.gz)
file(REMOVE ${man}/wickfold.1)
