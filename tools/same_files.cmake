# check_same_files(ROOT WHERE TO=FROM ...): each file TO under ROOT must hold
# exactly what FROM holds under the source tree (SOURCE_DIR); a copy that
# differs calls the including script's fail(), naming TO, WHERE it is (say
# " in the zip", or "") and FROM.
function(check_same_files root where)
  foreach(pair ${ARGN})
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 to)
    list(GET pair 1 from)
    file(SHA256 ${root}/${to} got)
    file(SHA256 ${SOURCE_DIR}/${from} want)
    if(NOT got STREQUAL want)
      fail("${to}${where} differs from ${from}")
    endif()
  endforeach()
endfunction()
