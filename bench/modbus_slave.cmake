add_executable(bench_modbus_slave ${CMAKE_CURRENT_LIST_DIR}/modbus_slave_build.cpp)
target_link_libraries(bench_modbus_slave PRIVATE tessaro_compiler benchmark::benchmark benchmark::benchmark_main)
