# Serial port and COM-port list of the CAN updater (Qt SerialPort).
set(CMAKE_AUTOMOC ON)
add_library(tessaro_platform_serial STATIC serial_port.cpp com_port_list.cpp)
target_include_directories(tessaro_platform_serial PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tessaro_platform_serial PUBLIC tessaro_canupdate Qt6::Core Qt6::SerialPort)
