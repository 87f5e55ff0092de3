# ICMP echo for the Ethernet update dialogs.
add_library(tessaro_ping STATIC ${CMAKE_CURRENT_LIST_DIR}/ping_icmp.cpp ${CMAKE_CURRENT_LIST_DIR}/ping_icmp.hpp)
target_include_directories(tessaro_ping PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tessaro_ping PUBLIC tessaro_update)
if(WIN32)
  target_link_libraries(tessaro_ping PRIVATE iphlpapi ws2_32)
endif()
