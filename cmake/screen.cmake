# The status screen's per-record cost, screen off and on.
if(WICKFOLD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(screen_benchmark ${CMAKE_SOURCE_DIR}/benchmarks/screen_benchmark.cc)
  target_link_libraries(screen_benchmark PRIVATE wickfold_lib benchmark::benchmark)
  target_compile_options(screen_benchmark PRIVATE ${WICKFOLD_WARNINGS})
endif()
