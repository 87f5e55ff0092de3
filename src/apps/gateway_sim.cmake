# gateway-sim: a simulated converter with a gateway boot loader on a pseudo-terminal.
if(UNIX)
  add_executable(gateway-sim ${CMAKE_CURRENT_LIST_DIR}/gateway_sim_main.cpp)
  target_link_libraries(gateway-sim PRIVATE tessaro_gateway_sim_pty)
endif()
