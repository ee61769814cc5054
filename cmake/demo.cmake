# The demo BBS: a generator built on the fixture writer, and the `demo` target
# that makes the BBS in ${CMAKE_BINARY_DIR}/demo (drive C:), runs Wickfold on
# it and says where the list is.
add_executable(make_demo_bbs ${CMAKE_SOURCE_DIR}/tools/make_demo_bbs.cc)
target_link_libraries(make_demo_bbs PRIVATE wickfold_testing)
target_compile_options(make_demo_bbs PRIVATE ${WICKFOLD_WARNINGS})

set(WICKFOLD_DEMO_DIR ${CMAKE_BINARY_DIR}/demo)
add_custom_target(demo
  COMMAND make_demo_bbs ${WICKFOLD_DEMO_DIR}
  COMMAND ${CMAKE_COMMAND} -E env WICKFOLD_DRIVE_C=${WICKFOLD_DEMO_DIR}
          ${CMAKE_COMMAND} -E chdir ${WICKFOLD_DEMO_DIR} $<TARGET_FILE:wickfold>
  COMMAND ${CMAKE_COMMAND} -E echo "The file list is ${WICKFOLD_DEMO_DIR}/SL/ALLFILES.TXT"
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS wickfold make_demo_bbs
  USES_TERMINAL
  VERBATIM)
