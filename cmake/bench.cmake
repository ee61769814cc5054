# Google Benchmark programs: the sort, and the status screen's per-record
# cost with the screen off and on.
if(WICKFOLD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  foreach(name sort_bench screen_bench)
    add_executable(${name} ${CMAKE_SOURCE_DIR}/bench/${name}.cc)
    target_link_libraries(${name} PRIVATE wickfold_lib benchmark::benchmark)
    target_compile_options(${name} PRIVATE ${WICKFOLD_WARNINGS})
  endforeach()
endif()
