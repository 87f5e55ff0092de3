# What the configurator's shell needs from the desktop: starting an updater and
# waiting for it, one HTTP GET, and opening a web page.
set(CMAKE_AUTOMOC ON)
add_library(tessaro_platform_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/process_start.cpp ${CMAKE_CURRENT_LIST_DIR}/process_start.hpp
  ${CMAKE_CURRENT_LIST_DIR}/http_get.cpp ${CMAKE_CURRENT_LIST_DIR}/http_get.hpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_open.cpp ${CMAKE_CURRENT_LIST_DIR}/desktop_open.hpp)
target_include_directories(tessaro_platform_shell PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tessaro_platform_shell PUBLIC tessaro_common Qt6::Core Qt6::Gui Qt6::Network)
if(WIN32)
  target_link_libraries(tessaro_platform_shell PRIVATE shell32)
endif()
