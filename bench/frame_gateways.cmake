add_executable(bench_frame_gateways ${CMAKE_CURRENT_LIST_DIR}/frame_gateways.cpp)
target_link_libraries(bench_frame_gateways PRIVATE tessaro_compiler tessaro_descriptors benchmark::benchmark
                      benchmark::benchmark_main)
