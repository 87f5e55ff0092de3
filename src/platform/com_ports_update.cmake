# The COM port list of the update dialogs.
add_library(tessaro_com_ports_update STATIC ${CMAKE_CURRENT_LIST_DIR}/com_ports_update.cpp
            ${CMAKE_CURRENT_LIST_DIR}/com_ports_update.hpp)
target_include_directories(tessaro_com_ports_update PUBLIC ${PROJECT_SOURCE_DIR}/src)
