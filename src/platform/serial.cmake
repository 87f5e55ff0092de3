# Serial port and COM-port list of the CAN updater (Qt SerialPort).
set(CMAKE_AUTOMOC ON)
add_library(tessaro_platform_serial STATIC ${CMAKE_CURRENT_LIST_DIR}/serial_port.cpp)
target_include_directories(tessaro_platform_serial PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tessaro_platform_serial PUBLIC tessaro_canupdate tessaro_com_ports Qt6::Core Qt6::SerialPort)
