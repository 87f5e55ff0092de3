add_executable(bench_compiler ${CMAKE_CURRENT_LIST_DIR}/compiler_build.cpp)
target_link_libraries(bench_compiler PRIVATE tessaro_compiler benchmark::benchmark benchmark::benchmark_main)
