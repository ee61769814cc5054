# libFuzzer targets, one per reader of an outside file and one for the
# editions' encoders against their reference, and the program that
# writes their seed corpora. Built only with -DWICKFOLD_FUZZERS=ON and clang;
# tools/fuzz.sh configures, builds and runs them.
if(WICKFOLD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "WICKFOLD_FUZZERS needs clang (CXX=clang++-14)")
  endif()
  set(WICKFOLD_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=all)
  # The code under test carries the coverage instrumentation; warnings that
  # only clang reports must not stop a fuzzing build.
  foreach(lib wickfold_lib wickfold_testing)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link
                           ${WICKFOLD_FUZZ_SANITIZERS} -Wno-error)
    target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
  endforeach()

  set(WICKFOLD_FUZZ_TARGETS config catalogue directory area_list dosbox_conf data_path
      edition)
  if(EXISTS ${CMAKE_SOURCE_DIR}/app/settings.cc)
    list(APPEND WICKFOLD_FUZZ_TARGETS settings)
  endif()
  foreach(name ${WICKFOLD_FUZZ_TARGETS})
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}_fuzzer.cc)
    target_link_libraries(fuzz_${name} PRIVATE wickfold_testing)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer
                           ${WICKFOLD_FUZZ_SANITIZERS} ${WICKFOLD_WARNINGS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()

  add_executable(fuzz_seeds ${CMAKE_SOURCE_DIR}/fuzz/make_seeds.cc)
  target_link_libraries(fuzz_seeds PRIVATE wickfold_testing)
  target_compile_options(fuzz_seeds PRIVATE ${WICKFOLD_FUZZ_SANITIZERS} ${WICKFOLD_WARNINGS})

  # tools/fuzz.sh reads the list of targets from here.
  list(JOIN WICKFOLD_FUZZ_TARGETS " " WICKFOLD_FUZZ_TARGET_LIST)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${WICKFOLD_FUZZ_TARGET_LIST}\n")
endif()
