# The console update against gateway-sim, timed against the protocol's own waits.
if(TARGET tessaro_platform_serial AND TARGET gateway-sim)
  add_executable(canupdate_bench ${CMAKE_CURRENT_LIST_DIR}/canupdate_console.cpp)
  target_link_libraries(canupdate_bench PRIVATE tessaro_canupdate tessaro_platform_serial benchmark::benchmark Qt6::Core)
  target_compile_definitions(canupdate_bench PRIVATE TESSARO_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  add_dependencies(canupdate_bench gateway-sim)
endif()
