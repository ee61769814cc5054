# Benchmarks of the support library (Google Benchmark).
if(WICKFOLD_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_executable(sort_bench ${CMAKE_SOURCE_DIR}/bench/sort_bench.cc)
  target_link_libraries(sort_bench PRIVATE wickfold_lib benchmark::benchmark)
  target_compile_options(sort_bench PRIVATE ${WICKFOLD_WARNINGS})
endif()
