# The COM port list of the update dialogs and the CAN updater.
add_library(tessaro_com_ports STATIC ${CMAKE_CURRENT_LIST_DIR}/com_ports.cpp
            ${CMAKE_CURRENT_LIST_DIR}/com_ports.hpp)
target_include_directories(tessaro_com_ports PUBLIC ${PROJECT_SOURCE_DIR}/src)
