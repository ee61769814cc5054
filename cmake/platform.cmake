# The second process of the file-sharing tests, and the program that measures
# what a long wait costs in processor time.
add_executable(lock_holder ${CMAKE_SOURCE_DIR}/tools/lock_holder_main.cc)
target_link_libraries(lock_holder PRIVATE wickfold_testing)
target_compile_options(lock_holder PRIVATE ${WICKFOLD_WARNINGS})
add_dependencies(wickfold_tests lock_holder)
target_compile_definitions(wickfold_tests PRIVATE
    LOCK_HOLDER_EXE="${WICKFOLD_TEST_DRIVE}$<TARGET_FILE:lock_holder>")

# The processor time of a wait is measured with getrusage: POSIX hosts only.
if(WIN32)
  return()
endif()
add_executable(wait_cost ${CMAKE_SOURCE_DIR}/tools/wait_cost_main.cc)
target_link_libraries(wait_cost PRIVATE wickfold_testing)
target_compile_options(wait_cost PRIVATE ${WICKFOLD_WARNINGS})
target_compile_definitions(wait_cost PRIVATE
    LOCK_HOLDER_EXE="${WICKFOLD_TEST_DRIVE}$<TARGET_FILE:lock_holder>")
add_dependencies(wait_cost lock_holder)
